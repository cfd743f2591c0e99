// CFindBlocksDlg: what Find Shared Blocks found (Tools > Find Shared
// Blocks...). The groups of blocks the pages share, with their pages,
// versions, lines and the registered script each is like; the chosen
// group's versions, the text with {{root}} first when one gives several of
// them; the chosen version's text beside where the others differ from it.
// Make Script... writes the chosen text to a file the user names and
// registers it at the end of the script list. Pages are named from the
// source folder.
#pragma once

#include <string>
#include <vector>

#include "Dialog.h"
#include "FindBlocks.h"
#include "Gdi.h"

class CMosaikerDoc;
struct NMHDR;

class CFindBlocksDlg : public CDialog {
public:
    // The scan's groups and summary; pDoc's settings name the source folder
    // and get the scripts made.
    CFindBlocksDlg(const std::vector<CSharedBlock>& blocks, const CScanSummary& summary, CMosaikerDoc* pDoc,
                   CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void OnSize(UINT nType, int cx, int cy);
    void OnBlocksChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnVersionsChanged(NMHDR* pNMHDR, LRESULT* pResult);
    void OnMakeScript();

    // The chosen version's text (or the one with {{root}}), its lines as the
    // pages have them.
    std::string ChosenText() const;
    // What Make Script writes: the text with {{root}} as it is, a version's
    // with each "{{" written "{{{{", so that the script gives that text.
    std::string ScriptText() const;

    std::vector<CSharedBlock> m_blocks;
    int m_nBlock = -1;
    // The versions list's rows: the version of each, -1 for the text with {{root}}.
    std::vector<int> m_versionRows;
    int m_nVersionRow = -1;

protected:
    DECLARE_MESSAGE_MAP()

private:
    void ShowBlock(int nBlock);
    void ShowVersion(int nRow);
    // The page's path below the source folder.
    CString ShownPath(const CString& strPage) const;
    // The text of version nVersion (-1: with {{root}}) as the page of
    // version nFor has it: the text with {{root}} expanded for that page.
    std::string TextFor(int nVersion, int nFor) const;
    CString ScriptName(int nBlock) const;

    CScanSummary m_summary;
    CMosaikerDoc* m_pDoc;
    CString m_strRoot; // the source folder, with its separator
    CFont m_fontText;
};
