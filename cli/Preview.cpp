#include "Preview.h"

#include <cstring>

#include "ConsoleWnd.h"
#include "UnifiedDiff.h"

void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text)
{
    if (pWnd)
        pWnd->ClearProgress();
    if (nLine > 0)
        std::fprintf(stderr, "%s:%d: warning: %s\n", path, nLine, text);
    else
        std::fprintf(stderr, "%s: warning: %s\n", path, text);
    std::fflush(stderr);
}

CPageWatch::CPageWatch(const CScriptArray& scripts, CConsoleWnd* pWnd, bool bWarn)
    : m_scripts(scripts), m_pWnd(pWnd), m_bWarn(bWarn)
{
}

const CPageWatch::CPageSeen& CPageWatch::Oldest() const
{
    static const CPageSeen kNothing;
    return m_pages.empty() ? kNothing : m_pages.front();
}

void CPageWatch::Done()
{
    if (!m_pages.empty())
        m_pages.pop_front();
}

const char* CPageWatch::Name(int nEntry) const
{
    if (nEntry < 0 || nEntry >= m_scripts.GetSize())
        return "?";
    return m_scripts.GetAt(nEntry).m_strName;
}

void CPageWatch::Warn(const char* path, int nLine, const std::string& text)
{
    if (m_bWarn)
        PrintWarning(m_pWnd, path, nLine, text.c_str());
}

void CPageWatch::OnPageStart(const char*)
{
    m_pages.emplace_back();
}

void CPageWatch::OnPageOpened(const char*)
{
    if (!m_pages.empty())
        m_pages.back().bOpened = true;
}

void CPageWatch::OnBlock(const char*, int, int, int nOpener, int)
{
    if (!m_pages.empty())
        m_pages.back().openers.push_back(nOpener);
}

void CPageWatch::OnClosedByOtherEnd(const char* path, int nEndLine, int nCloser, int nBeginLine, int nOpener)
{
    Warn(path, nEndLine,
         std::string("the block of ") + Name(nOpener) + " opened at line " + std::to_string(nBeginLine) +
             " is closed by the end mark of " + Name(nCloser));
}

void CPageWatch::OnBeginInsideBlock(const char* path, int nLine, int nEntry, int nBeginLine, int nOpener)
{
    Warn(path, nLine,
         std::string("begin mark of ") + Name(nEntry) + " inside the block of " + Name(nOpener) +
             " opened at line " + std::to_string(nBeginLine) + "; it is ignored");
}

void CPageWatch::OnUnclosedBlock(const char* path, int nBeginLine, int nOpener)
{
    Warn(path, nBeginLine,
         std::string("begin mark of ") + Name(nOpener) +
             " with no end mark after it; the block is left as it is");
}

CPreviewSink::CPreviewSink(CConsoleWnd* pWnd, bool bDiff, std::FILE* out)
    : m_pWnd(pWnd), m_bDiff(bDiff), m_pOut(out)
{
}

CPreviewSink::~CPreviewSink()
{
    Close();
}

void CPreviewSink::Reset()
{
    Close();
    m_bChanged = false;
}

void CPreviewSink::Close()
{
    if (m_pPage) {
        crt_fclose(m_pPage);
        m_pPage = nullptr;
    }
    m_strOld.clear();
    m_strOld.shrink_to_fit();
    m_strNew.clear();
    m_strNew.shrink_to_fit();
}

BOOL CPreviewSink::Begin(const char* path)
{
    Close();
    m_bChanged = m_bDiffers = false;
    m_strPath = path;
    m_pPage = crt_fopen(path, "rb");
    if (!m_pPage)
        return Refuse(UPDATE_FAIL_READ, GetLastError());
    if (m_bDiff) {
        char buf[65536];
        while (size_t n = crt_fread(buf, sizeof buf, m_pPage))
            m_strOld.append(buf, n);
        bool bError = crt_ferror(m_pPage) != 0;
        DWORD dwError = GetLastError();
        crt_fclose(m_pPage);
        m_pPage = nullptr;
        if (bError)
            return Refuse(UPDATE_FAIL_READ, dwError);
    }
    return TRUE;
}

// The page's next bytes against the bytes the new text becomes.
void CPreviewSink::Compare(const char* bytes, size_t len)
{
    char page[4096];
    if (crt_fread(page, len, m_pPage) != len || std::memcmp(page, bytes, len) != 0)
        m_bDiffers = true;
}

BOOL CPreviewSink::Write(const char* data, size_t len)
{
    char bytes[4096];
    for (size_t at = 0; at < len && (m_bDiff || !m_bDiffers);) {
        size_t used = 0;
        at += AfxTextToFileBytes(data + at, len - at, bytes, sizeof bytes, &used);
        if (m_bDiff)
            m_strNew.append(bytes, used);
        else
            Compare(bytes, used);
    }
    return TRUE;
}

BOOL CPreviewSink::End(BOOL bComplete)
{
    if (!bComplete) {
        Close();
        return FALSE;
    }
    BOOL bOk = TRUE;
    if (m_bDiff) {
        m_bChanged = m_strOld != m_strNew;
        if (m_bChanged) {
            if (m_pWnd)
                m_pWnd->ClearProgress();
            bOk = WriteUnifiedDiff(m_pOut, m_strPath, m_strOld, m_strNew) ? TRUE : FALSE;
            std::fflush(m_pOut);
        }
        if (!bOk)
            Refuse(UPDATE_FAIL_SYSTEM, 0);
    } else {
        // Equal so far: the page must end where the new text ends.
        char c;
        m_bChanged = m_bDiffers || crt_fread(&c, 1, m_pPage) != 0;
        if (crt_ferror(m_pPage))
            bOk = Refuse(UPDATE_FAIL_READ, GetLastError());
    }
    Close();
    if (bOk)
        ++m_nTaken;
    return bOk;
}

// Nothing to put in place: a page taken is done.
void CPreviewSink::Commit(std::vector<CPageOutcome>& outcomes)
{
    outcomes.resize(outcomes.size() + (size_t)m_nTaken);
    m_nTaken = 0;
}
