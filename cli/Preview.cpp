#include "Preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

void CPageWatch::Reset()
{
    m_bOpened = false;
    m_openers.clear();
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

void CPageWatch::OnPageOpened(const char*)
{
    m_bOpened = true;
}

void CPageWatch::OnBlock(const char*, int, int, int nOpener, int)
{
    m_openers.push_back(nOpener);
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
        std::fclose(m_pPage);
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
    // Opened as the engine opens it: without blocking, and only a regular
    // file, so nothing put in the page's place can hang the preview.
    int fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, 0) != 0 ||
        !(m_pPage = fdopen(fd, "rb"))) {
        if (fd >= 0)
            close(fd);
        return FALSE;
    }
    if (m_bDiff) {
        char buf[65536];
        size_t n = 0;
        while ((n = std::fread(buf, 1, sizeof buf, m_pPage)) > 0)
            m_strOld.append(buf, n);
        bool bError = std::ferror(m_pPage) != 0;
        std::fclose(m_pPage);
        m_pPage = nullptr;
        if (bError)
            return FALSE;
    }
    return TRUE;
}

// The text comes as a text stream takes it: each "\n" is CR LF on disk.
BOOL CPreviewSink::Write(const char* data, size_t len)
{
    if (m_bDiff) {
        for (size_t i = 0; i < len; ++i) {
            if (data[i] == '\n')
                m_strNew += '\r';
            m_strNew += data[i];
        }
        return TRUE;
    }
    if (m_bDiffers)
        return TRUE;
    for (size_t i = 0; i < len && !m_bDiffers; ++i) {
        if (data[i] == '\n' && std::fgetc(m_pPage) != '\r') {
            m_bDiffers = true;
            break;
        }
        if (std::fgetc(m_pPage) != (unsigned char)data[i])
            m_bDiffers = true;
    }
    return TRUE;
}

BOOL CPreviewSink::End(BOOL bComplete)
{
    BOOL bOk = TRUE;
    if (bComplete) {
        if (m_bDiff) {
            m_bChanged = m_strOld != m_strNew;
            if (m_bChanged) {
                if (m_pWnd)
                    m_pWnd->ClearProgress();
                bOk = WriteUnifiedDiff(m_pOut, m_strPath, m_strOld, m_strNew) ? TRUE : FALSE;
                std::fflush(m_pOut);
            }
        } else {
            // Equal so far: the page must end where the new text ends.
            m_bChanged = m_bDiffers || std::fgetc(m_pPage) != EOF;
        }
    }
    Close();
    return bOk;
}
