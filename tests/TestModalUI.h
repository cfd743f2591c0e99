// A modal-UI backend for tests: records what the program shows and answers.
#pragma once

#include <string>
#include <vector>

#include "ModalUI.h"

// Records every call and answers message boxes from a queue (IDOK, or IDYES
// for a question, when the queue is empty). File dialogs take the next path
// of fileAnswers ("" for Cancel; Cancel when the queue is empty) and record
// the filter as text, the flags as type and the starting folder as folder.
class CTestModalUI : public CModalUI {
public:
    struct Call {
        std::string kind; // "MessageBox", "MessageBeep", "OpenLink" or "FileDialog"
        std::string text;
        std::string caption;
        UINT type = 0;
        std::string folder;
    };
    std::vector<Call> calls;
    std::vector<int> answers;
    std::vector<std::string> fileAnswers;
    BOOL openLinkResult = TRUE;

    int MessageBox(HWND hOwner, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType) override;
    void MessageBeep(UINT uType) override;
    BOOL OpenLink(LPCTSTR lpszLink) override;
    int FileDialog(HWND hOwner, BOOL bOpen, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir, LPCTSTR lpszFileName,
                   DWORD dwFlags, CString& rPath) override;
};
