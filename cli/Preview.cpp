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

CPageWatch::CPageWatch(const CScriptArray& scripts, CConsoleWnd* pWnd, bool bWarn, bool bReplaceUnlike)
    : m_scripts(scripts), m_pWnd(pWnd), m_bWarn(bWarn), m_bReplaceUnlike(bReplaceUnlike)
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

void CPageWatch::OnPageBlocks(const char* path, const CPageBlocks& found)
{
    if (!m_pages.empty())
        for (const CFoundBlock& b : found.m_blocks)
            if (b.m_nOwner >= 0)
                m_pages.back().owners.push_back(b.m_nOwner);
    for (const CBlockEvent& e : found.m_events) {
        switch (e.m_kind) {
        case BLOCK_EVENT_UNLIKE:
            if (!m_bReplaceUnlike)
                PrintWarning(m_pWnd, path, e.m_nLine,
                             (std::string("block unlike ") + Name(e.m_nEntry) + " left unchanged").c_str());
            break;
        case BLOCK_EVENT_UNCLOSED:
            Warn(path, e.m_nLine,
                 std::string("begin mark of ") + Name(e.m_nEntry) +
                     " with no end mark after it; the block is left as it is");
            break;
        case BLOCK_EVENT_BEGIN_IGNORED:
            Warn(path, e.m_nLine,
                 std::string("begin mark of ") + Name(e.m_nEntry) + " inside the block of " +
                     Name(e.m_nBlockEntry) + " opened at line " + std::to_string(e.m_nBlockLine) +
                     "; it is ignored");
            break;
        }
    }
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
    m_chLast = 0;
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
        at += AfxTextToFileBytes(data + at, len - at, bytes, sizeof bytes, &used, m_lineEnd,
                                 at > 0 ? data[at - 1] : m_chLast);
        if (m_bDiff)
            m_strNew.append(bytes, used);
        else
            Compare(bytes, used);
    }
    if (len > 0)
        m_chLast = data[len - 1];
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
