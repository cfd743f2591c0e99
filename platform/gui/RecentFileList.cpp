#include "RecentFileList.h"

#include <algorithm>
#include <string>

#include "CmdUI.h"
#include "Menu.h"
#include "WinApp.h"

namespace {
const int kMostFiles = ID_FILE_MRU_FILE16 - ID_FILE_MRU_FILE1 + 1;

bool HasControl(const CString& str)
{
    for (int i = 0; i < str.GetLength(); ++i)
        if ((unsigned char)str[i] < 0x20 || str[i] == 0x7f)
            return true;
    return false;
}

// The path without its middle folders while it is longer than nMax bytes:
// its first folder, "...", and as many of its last parts as fit (the file's
// name always). Cut at separators only, so a character is never split.
std::string Shortened(const std::string& path, size_t nMax)
{
    if (path.size() <= nMax)
        return path;
    const size_t nFirst = path.find('/', path[0] == '/' ? 1 : 0);
    if (nFirst == std::string::npos)
        return path;
    const std::string head = path.substr(0, nFirst + 1) + "...";
    size_t nTail = path.rfind('/');
    if (nTail == std::string::npos || nTail <= nFirst)
        return path;
    // Parts are taken from the end while the whole fits.
    for (size_t at = nTail; at > nFirst;) {
        const size_t before = path.rfind('/', at - 1);
        if (before == std::string::npos || before <= nFirst || head.size() + (path.size() - before) > nMax)
            break;
        nTail = at = before;
    }
    return head + path.substr(nTail);
}
} // namespace

CRecentFileList::CRecentFileList(UINT nStart, LPCTSTR lpszSection, LPCTSTR lpszEntryFormat, int nSize,
                                 int nMaxDispLen)
    : m_nStart(nStart), m_strSectionName(lpszSection), m_strEntryFormat(lpszEntryFormat),
      m_nSize(std::max(1, std::min(nSize, kMostFiles))), m_nMaxDisplayLength(nMaxDispLen),
      m_arrNames((size_t)m_nSize)
{
}

void CRecentFileList::Add(LPCTSTR lpszPathName)
{
    const CString strName = lpszPathName ? lpszPathName : "";
    if (strName.IsEmpty())
        return;
    auto it = std::find(m_arrNames.begin(), m_arrNames.end(), strName);
    if (it == m_arrNames.end())
        it = m_arrNames.end() - 1;
    // Those before it move down one place; the last falls off.
    std::rotate(m_arrNames.begin(), it, it + 1);
    m_arrNames.front() = strName;
}

void CRecentFileList::Remove(int nIndex)
{
    if (nIndex < 0 || nIndex >= m_nSize)
        return;
    m_arrNames.erase(m_arrNames.begin() + nIndex);
    m_arrNames.emplace_back();
}

void CRecentFileList::ReadList()
{
    CWinApp* pApp = AfxGetApp();
    std::fill(m_arrNames.begin(), m_arrNames.end(), CString());
    if (!pApp)
        return;
    size_t nAt = 0;
    for (int i = 0; i < m_nSize; ++i) {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        const CString strName = pApp->GetProfileString(m_strSectionName, strEntry, "");
        if (strName.IsEmpty() || HasControl(strName) ||
            std::find(m_arrNames.begin(), m_arrNames.end(), strName) != m_arrNames.end())
            continue;
        m_arrNames[nAt++] = strName;
    }
}

void CRecentFileList::WriteList()
{
    CWinApp* pApp = AfxGetApp();
    if (!pApp)
        return;
    // Every place is written, an empty one too: a file removed stays removed.
    for (int i = 0; i < m_nSize; ++i) {
        CString strEntry;
        strEntry.Format(m_strEntryFormat, i + 1);
        pApp->WriteProfileString(m_strSectionName, strEntry, m_arrNames[(size_t)i]);
    }
}

BOOL CRecentFileList::GetDisplayName(CString& strName, int nIndex) const
{
    strName.Empty();
    if (nIndex < 0 || nIndex >= m_nSize || m_arrNames[(size_t)nIndex].IsEmpty())
        return FALSE;
    std::string shown;
    for (char c : Shortened(m_arrNames[(size_t)nIndex].str(), (size_t)std::max(m_nMaxDisplayLength, 8))) {
        if ((unsigned char)c < 0x20 || c == 0x7f)
            shown += '?';
        else if (c == '&')
            shown += "&&";
        else
            shown += c;
    }
    strName = CString(shown.c_str());
    return TRUE;
}

void CRecentFileList::UpdateMenu(CCmdUI* pCmdUI)
{
    CMenu* pMenu = pCmdUI->m_pMenu;
    if (m_arrNames[0].IsEmpty()) {
        // The item's own text stays, disabled, until there is a file.
        if (pMenu) {
            if (m_strOriginal.IsEmpty())
                pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
            for (int i = 1; i < m_nSize; ++i)
                pMenu->DeleteMenu(pCmdUI->m_nID + (UINT)i, MF_BYCOMMAND);
            if (!m_strOriginal.IsEmpty())
                pCmdUI->SetText(m_strOriginal);
        }
        pCmdUI->Enable(FALSE);
        return;
    }
    if (!pMenu)
        return;
    if (m_strOriginal.IsEmpty())
        pMenu->GetMenuString(pCmdUI->m_nID, m_strOriginal, MF_BYCOMMAND);
    for (int i = 0; i < m_nSize; ++i)
        pMenu->DeleteMenu(pCmdUI->m_nID + (UINT)i, MF_BYCOMMAND);
    const UINT nFirstID = pCmdUI->m_nID;
    for (int i = 0; i < m_nSize; ++i) {
        CString strName;
        if (!GetDisplayName(strName, i))
            break;
        CString strText;
        strText.Format("&%d %s", (int)((i + 1 + (int)m_nStart) % 10), (LPCTSTR)strName);
        pMenu->InsertMenu(pCmdUI->m_nIndex++, MF_STRING | MF_BYPOSITION, nFirstID + (UINT)i, strText);
    }
    // The walk of the popup goes on after the last item put in.
    pCmdUI->m_nIndex--;
    pCmdUI->m_nIndexMax = (UINT)pMenu->GetMenuItemCount();
    pCmdUI->m_bEnableChanged = TRUE;
}
