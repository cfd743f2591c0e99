// CPreviewSink: a look before writing. It takes a page's new text in place of
// the disk, tells whether it differs from the page and can keep the
// difference as a unified diff.
#pragma once

#include <string>
#include <vector>

#include "PageSink.h"

// Reads the page as the engine reads it, through the platform's streams (so
// the same faults reach it), and compares its bytes with the new text as a
// text stream would write it. It refuses what the save would refuse, and puts
// nothing anywhere: each page taken is done at once.
class CPreviewSink : public CPageSink {
public:
    // With bDiff the page's old and new text are kept and their difference
    // left in m_strDiff; otherwise the new text is compared as it comes.
    explicit CPreviewSink(bool bDiff);
    ~CPreviewSink() override;

    BOOL Begin(const char* path) override;
    BOOL Write(const char* data, size_t len) override;
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;

    // Forgets the last page.
    void Reset();

    bool m_bChanged = false; // the last page would change
    std::string m_strDiff;   // with bDiff, the last page's difference

private:
    void Close();
    void Compare(const char* bytes, size_t len);

    bool m_bDiff;
    CRTFILE* m_pPage = nullptr;
    int m_nTaken = 0;
    std::string m_strPath;
    std::string m_strOld;
    std::string m_strNew;
    bool m_bDiffers = false;
    char m_chLast = 0; // the last byte of the new text so far
};
