/*
 * Draws a run's progress bar on stderr: the start sets the range, each step counts one page and
 * redraws, the end wipes the bar and resets the counts. m_bDrawn tells whether a bar stands on the
 * line, so ClearProgress can be called at any time.
 */
#include "ConsoleWnd.h"

#include <cstdio>

#include "ConsoleOut.h"
#include "MosaikerDoc.h"
#include "resource.h"

BEGIN_MESSAGE_MAP(CConsoleWnd, CWnd)
ON_MESSAGE(WM_PROGRESS_START, OnProgressStart)
ON_MESSAGE(WM_PROGRESS_STEP, OnProgressStep)
ON_MESSAGE(WM_PROGRESS_END, OnProgressEnd)
END_MESSAGE_MAP()

namespace {
const int kBarWidth = 40;
}

CConsoleWnd::CConsoleWnd(CMosaikerDoc* pDoc, BOOL bShowProgress)
    : m_pDoc(pDoc), m_bShowProgress(bShowProgress)
{
}

CDocument* CConsoleWnd::GetActiveDocument()
{
    return m_pDoc;
}

LRESULT CConsoleWnd::OnProgressStart(WPARAM wParam, LPARAM)
{
    m_nRange = (int)wParam;
    m_nPos = 0;
    DrawProgress();
    return 0;
}

LRESULT CConsoleWnd::OnProgressStep(WPARAM, LPARAM)
{
    ++m_nPos;
    DrawProgress();
    return 0;
}

LRESULT CConsoleWnd::OnProgressEnd(WPARAM, LPARAM)
{
    ClearProgress();
    m_nRange = 0;
    m_nPos = 0;
    return 0;
}

void CConsoleWnd::DrawProgress()
{
    // A range of 0, as before a start or after an end, draws nothing and never reaches the
    // division below.
    if (!m_bShowProgress || m_nRange <= 0)
        return;
    // The tree may have grown since it was counted; the bar stays full then.
    int nPos = m_nPos > m_nRange ? m_nRange : m_nPos;
    // Multiplied as long long, since a large count times 40 could overflow an int. 3 of 12 pages
    // fill 3 * 40 / 12 = 10 places.
    int nFilled = (int)((long long)nPos * kBarWidth / m_nRange);
    char szBar[kBarWidth + 1];
    for (int i = 0; i < kBarWidth; ++i)
        szBar[i] = i < nFilled ? '#' : '.';
    szBar[kBarWidth] = 0;
    ConsolePrint(stderr, "\r[%s] %d/%d", szBar, m_nPos, m_nRange);
    ConsoleFlush(stderr);
    m_bDrawn = TRUE;
}

void CConsoleWnd::ClearProgress()
{
    if (!m_bDrawn)
        return;
    // Four bytes: a carriage return, then the terminal's sequence for erasing to the end of the
    // line.
    ConsoleWrite(stderr, "\r\033[K", 4);
    ConsoleFlush(stderr);
    m_bDrawn = FALSE;
}
