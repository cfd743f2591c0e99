// What mosaiker-update learns of each page while the run goes: the page
// watch follows the search for blocks, names the blocks left because they
// look like none of their scripts and warns of marks that do not pair up; the preview sink takes a page's new
// text in place of the disk, tells whether it differs from the page and, for --diff, prints the difference.
#pragma once

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "FileUpdater.h"

class CConsoleWnd;

// Writes "path:line: warning: text" on stderr (without the line when it is 0).
void PrintWarning(CConsoleWnd* pWnd, const char* path, int nLine, const char* text);

// Pages are told done in the order they started, possibly some pages later
// (when the disk commits several at once), so the watch keeps what it saw of
// each page until then.
class CPageWatch : public CPageObserver {
public:
    CPageWatch(const CScriptArray& scripts, CConsoleWnd* pWnd, bool bWarn, bool bReplaceUnlike);

    void OnPageStart(const char* path) override;
    void OnPageOpened(const char* path) override;
    // A block left unlike is always named; the other events with bWarn.
    void OnPageBlocks(const char* path, const CPageBlocks& found) override;

    struct CPageSeen {
        bool bOpened = false;
        std::vector<int> owners; // the entry of each block that has one, in page order
    };
    // The oldest page whose result is not yet told; Done forgets it.
    const CPageSeen& Oldest() const;
    void Done();

private:
    void Warn(const char* path, int nLine, const std::string& text);
    const char* Name(int nEntry) const;

    const CScriptArray& m_scripts;
    CConsoleWnd* m_pWnd;
    bool m_bWarn;
    bool m_bReplaceUnlike;
    std::deque<CPageSeen> m_pages;
};

// Reads the page as the engine reads it, through the platform's streams (so
// the same faults reach it), and compares its bytes with the new text as a
// text stream would write it. It refuses what the save would refuse, and puts
// nothing anywhere: each page taken is done at once.
class CPreviewSink : public CPageSink {
public:
    // With bDiff the page's old and new text are kept and their difference
    // printed on out; otherwise the new text is compared as it comes.
    CPreviewSink(CConsoleWnd* pWnd, bool bDiff, std::FILE* out);
    ~CPreviewSink() override;

    BOOL Begin(const char* path) override;
    BOOL Write(const char* data, size_t len) override;
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;

    void Reset();

    bool m_bChanged = false; // the last page would change

private:
    void Close();
    void Compare(const char* bytes, size_t len);

    char m_chLast = 0; // the last byte of the new text so far

    CConsoleWnd* m_pWnd;
    bool m_bDiff;
    std::FILE* m_pOut;
    CRTFILE* m_pPage = nullptr;
    int m_nTaken = 0;
    std::string m_strPath;
    std::string m_strOld;
    std::string m_strNew;
    bool m_bDiffers = false;
};
