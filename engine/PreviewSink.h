// CPreviewSink: a look before writing. It takes a page's new text in place of
// the disk beside the page's own bytes, tells whether the page would change
// and can keep the difference as a unified diff.
#pragma once

#include <string>
#include <vector>

#include "PageSink.h"

// It compares the page's bytes, as the rewrite reads them, with the new text
// as a text stream would write it, and puts nothing anywhere: each page
// taken is done at once. It opens no file of its own.
class CPreviewSink : public CPageSink {
public:
    // With bDiff the page's old and new text are kept and their difference
    // made at End; otherwise they are compared as they come, and with
    // bStopAtDifference Write returns FALSE once they differ, which ends the
    // rewrite early (Differs then tells it from a failure).
    explicit CPreviewSink(bool bDiff, bool bStopAtDifference = false);
    BOOL Differs() const { return m_bDiffers ? TRUE : FALSE; }

    BOOL Begin(const CPageFile& page) override;
    BOOL Write(const char* data, size_t len) override;
    BOOL End(BOOL bComplete) override;
    void Commit(std::vector<CPageOutcome>& outcomes) override;
    BOOL WantsOld() const override { return TRUE; }
    void Old(const char* bytes, size_t len) override;
    BOOL WouldChange() const override { return m_bChanged ? TRUE : FALSE; }
    std::string TakeDiff() override;

private:
    void Match();
    void Forget();

    bool m_bDiff;
    bool m_bStopAtDifference;
    int m_nTaken = 0;
    std::string m_strPath;
    // Without bDiff, what of each side is not yet matched by the other.
    std::string m_strOld;
    std::string m_strNew;
    bool m_bDiffers = false;
    bool m_bChanged = false;
    std::string m_strDiff;
    char m_chLast = 0; // the last byte of the new text so far
};
