/*
 * Walks a source folder depth first and hands its pages to a visitor. Walk resets the state of the
 * last run, resolves the root's real path and starts WalkIn, which lists one folder, reports its
 * pages, then calls itself for the subfolders. The two id sets and the real root are shared by the
 * whole recursion. FALSE travels back up only when the visitor stops the walk; a folder that fails
 * is reported and skipped.
 */
#include "SiteWalk.h"

namespace {
CString WithSeparator(const CString& strFolder)
{
    // The empty test comes first because the index would be -1 for an empty string, which is
    // returned unchanged.
    if (!strFolder.IsEmpty() && strFolder[strFolder.GetLength() - 1] != AFX_PATH_SEP)
        return strFolder + AFX_PATH_SEP;
    return strFolder;
}
} // namespace

BOOL IsPageName(LPCTSTR name, LPCTSTR extensions)
{
    const char* pDot = _mbsrchr(name, '.');
    return pDot && _mbsstr(extensions, pDot + 1) ? TRUE : FALSE;
}

CSiteWalk::CSiteWalk(const CSettings& settings) : m_settings(settings)
{
    m_strFolder = WithSeparator(settings.strFolder);
}

BOOL CSiteWalk::Walk(CVisitor& visitor)
{
    m_folders.clear();
    m_pages.clear();
    m_strRealRoot.Empty();
    if (AfxGetRealPath(m_strFolder, m_strRealRoot))
        m_strRealRoot = WithSeparator(m_strRealRoot);
    return WalkIn(nullptr, CString(), FALSE, m_strFolder, visitor);
}

// As the update's walk: outside the real source folder, unless allowed.
BOOL CSiteWalk::LeadsOut(const CString& strReal) const
{
    if (m_settings.bFollowLinksOut || m_strRealRoot.IsEmpty())
        return FALSE;
    const CString strWith = WithSeparator(strReal);
    // Both sides end in a separator, so the prefix stops at a whole folder name: with root
    // "/srv/site/", "/srv/site" counts as inside and "/srv/site2" as outside.
    return strWith.Left(m_strRealRoot.GetLength()) != m_strRealRoot;
}

BOOL CSiteWalk::WalkIn(const std::shared_ptr<CFolderRef>& pParent, const CString& strName, BOOL bLink,
                       const CString& strPath, CVisitor& visitor)
{
    std::shared_ptr<CFolderRef> pFolder =
        pParent ? CFolderRef::OpenIn(pParent, strName, bLink) : CFolderRef::Open(strPath);
    if (!pFolder) {
        visitor.OnFolderFailed(strPath, GetLastError());
        return TRUE;
    }
    CString strReal;
    // Tested before the id is recorded, so a link that is turned away does not mark its folder as
    // visited.
    if (bLink && pFolder->GetRealPath(strReal) && LeadsOut(strReal))
        return TRUE;
    // Each real folder once, wherever links lead.
    if (!m_folders.insert(pFolder->Id()).second)
        return TRUE;
    WIN32_FIND_DATA fd;
    HANDLE hFind = AfxFindFirstIn(*pFolder, &fd, FALSE);
    if (hFind == INVALID_HANDLE_VALUE) {
        visitor.OnFolderFailed(strPath, GetLastError());
        return TRUE;
    }
    BOOL bGo = TRUE;
    // Filled during the listing and walked after FindClose, so no find handle stays open during
    // the recursion.
    CStringArray subfolders;
    do {
        const DWORD dwAttr = fd.dwFileAttributes;
        if (dwAttr == INVALID_FILE_ATTRIBUTES || dwAttr == FILE_ATTRIBUTE_REPARSE_POINT)
            continue;
        if (dwAttr & FILE_ATTRIBUTE_DIRECTORY) {
            // A trailing separator, which no entry name can contain, marks a link; the loop below
            // strips it again.
            if (_mbscmp(fd.cFileName, ".") != 0 && _mbscmp(fd.cFileName, "..") != 0 && m_settings.bSubfolders)
                subfolders.Add(fd.afxLink ? CString(fd.cFileName) + AFX_PATH_SEP : CString(fd.cFileName));
            continue;
        }
        if (!(dwAttr & (FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL)))
            continue;
        if (!IsPageName(fd.cFileName, m_settings.strExtensions))
            continue;
        if (fd.afxLink) {
            // A link to a page the walk reaches by its own name, or out of
            // the folder: left out.
            if (!AfxGetRealPath(strPath + fd.cFileName, strReal) || LeadsOut(strReal))
                continue;
            const int nSep = strReal.ReverseFind(AFX_PATH_SEP);
            // A target directly under the file system root has its separator at 0, where Left
            // would give an empty folder.
            const CString strFolderReal =
                WithSeparator(nSep <= 0 ? CString(AFX_PATH_SEP_STR) : strReal.Left(nSep));
            // Without subfolders, only targets directly in the root are met by their own name.
            const BOOL bInside = !m_strRealRoot.IsEmpty() &&
                                 strFolderReal.Left(m_strRealRoot.GetLength()) == m_strRealRoot &&
                                 (m_settings.bSubfolders || strFolderReal == m_strRealRoot);
            if (bInside && IsPageName(strReal.Mid(nSep + 1), m_settings.strExtensions))
                continue;
        }
        // Folders are listed once, so a plain file with a single name cannot recur and needs no
        // record.
        if ((fd.afxLink || fd.afxNames > 1) && !m_pages.insert(fd.afxId).second)
            continue;
        if (!visitor.OnPage(pFolder, fd.cFileName, fd.afxLink, strPath + fd.cFileName)) {
            bGo = FALSE;
            break;
        }
    } while (FindNextFile(hFind, &fd));
    FindClose(hFind);

    for (int i = 0; bGo && i < subfolders.GetSize(); ++i) {
        CString strSub = subfolders.GetAt(i);
        const BOOL bSubLink = strSub[strSub.GetLength() - 1] == AFX_PATH_SEP;
        if (bSubLink)
            strSub = strSub.Left(strSub.GetLength() - 1);
        bGo = WalkIn(pFolder, strSub, bSubLink, strPath + strSub + AFX_PATH_SEP, visitor);
    }
    return bGo;
}
