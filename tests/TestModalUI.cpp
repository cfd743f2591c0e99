/*
 * Each override first appends a Call, then takes its result from the front of a queue or from a
 * preset field. A test therefore fills answers, fileAnswers and openLinkResult before the program
 * asks, and inspects calls afterwards.
 */
#include "TestModalUI.h"

int CTestModalUI::MessageBox(HWND, LPCTSTR lpszText, LPCTSTR lpszCaption, UINT nType)
{
    calls.push_back({"MessageBox", lpszText ? lpszText : "", lpszCaption ? lpszCaption : "", nType, ""});
    if (!answers.empty()) {
        int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // Masking strips icon and default-button flags, so MB_YESNO | MB_ICONQUESTION still gives
    // IDYES.
    UINT t = nType & MB_TYPEMASK;
    return (t == MB_YESNO || t == MB_YESNOCANCEL) ? IDYES : IDOK;
}

void CTestModalUI::MessageBeep(UINT uType)
{
    calls.push_back({"MessageBeep", "", "", uType, ""});
}

BOOL CTestModalUI::OpenLink(LPCTSTR lpszLink)
{
    calls.push_back({"OpenLink", lpszLink ? lpszLink : "", "", 0, ""});
    return openLinkResult;
}

int CTestModalUI::FileDialog(HWND, BOOL, LPCTSTR lpszFilter, LPCTSTR lpszInitialDir, LPCTSTR, DWORD dwFlags,
                             CString& rPath)
{
    calls.push_back(
        {"FileDialog", lpszFilter ? lpszFilter : "", "", dwFlags, lpszInitialDir ? lpszInitialDir : ""});
    // Both ways of cancelling leave rPath as the caller passed it.
    if (fileAnswers.empty())
        return IDCANCEL;
    std::string answer = fileAnswers.front();
    fileAnswers.erase(fileAnswers.begin());
    if (answer.empty())
        return IDCANCEL;
    rPath = CString(answer.data(), (int)answer.size()); // several files hold NULs
    return IDOK;
}
