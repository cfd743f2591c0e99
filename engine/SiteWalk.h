// CSiteWalk: the pages of a source folder as an update finds them, for a
// run that only reads them (Find Shared Blocks): the same extensions and
// subfolder rule, each real folder and each page once however many links or
// names lead to it, links out of the folder left out unless allowed, a
// folder that cannot be listed named and passed over. Each folder is opened
// once and its pages are read through it (crt_fopenat).
#pragma once

#include <map>
#include <memory>
#include <set>

#include "Afx.h"
#include "FolderRef.h"

// Whether a file of this name is a page by the extension list: the text
// after its last dot stands in the list. Every walk of a source folder asks
// this, so they all take the same files.
BOOL IsPageName(LPCTSTR name, LPCTSTR extensions);

class CSiteWalk {
public:
    struct CSettings {
        CString strFolder; // as typed: walked with a trailing separator
        CString strExtensions;
        BOOL bSubfolders = TRUE;
        BOOL bFollowLinksOut = FALSE;
    };
    class CVisitor {
    public:
        virtual ~CVisitor() = default;
        // A page: the entry name of folder (a link when listed: bLink), at
        // strPath as walked. FALSE stops the walk.
        virtual BOOL OnPage(const std::shared_ptr<CFolderRef>& pFolder, const CString& strName, BOOL bLink,
                            const CString& strPath) = 0;
        // A folder (with its separator) that cannot be opened or listed.
        virtual void OnFolderFailed(const CString& strPath, DWORD dwError) {}
    };

    explicit CSiteWalk(const CSettings& settings);
    // Walks the whole folder once; FALSE when the visitor stopped it.
    BOOL Walk(CVisitor& visitor);
    // The folder as walked, with its separator.
    const CString& Folder() const { return m_strFolder; }

private:
    BOOL WalkIn(const std::shared_ptr<CFolderRef>& pParent, const CString& strName, BOOL bLink,
                const CString& strPath, CVisitor& visitor);
    BOOL LeadsOut(const CString& strReal) const;

    CSettings m_settings;
    CString m_strFolder;
    CString m_strRealRoot;
    std::set<AFX_FILE_ID> m_folders;
    std::set<AFX_FILE_ID> m_pages; // those with several names, or reached by a link
};
