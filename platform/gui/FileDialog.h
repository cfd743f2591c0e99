// CFileDialog: the common Open (or Save As) dialog. It starts in the
// process's current directory and runs through the modal-UI seam, so tests
// answer it and the window program's backend shows a real one. With
// OFN_ALLOWMULTISELECT the user may pick several files of one folder;
// GetStartPosition and GetNextPathName give each, in the order picked.
#pragma once

#include <vector>

#include "Dialog.h"

#define OFN_READONLY 0x00000001
#define OFN_OVERWRITEPROMPT 0x00000002
#define OFN_HIDEREADONLY 0x00000004
#define OFN_ALLOWMULTISELECT 0x00000200
#define OFN_PATHMUSTEXIST 0x00000800
#define OFN_FILEMUSTEXIST 0x00001000

struct __POSITION;
typedef __POSITION* POSITION;

class CFileDialog : public CDialog {
public:
    CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr, LPCTSTR lpszFileName = nullptr,
                DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR lpszFilter = nullptr,
                CWnd* pParentWnd = nullptr);

    // IDOK or IDCANCEL.
    intptr_t DoModal() override;
    // The chosen file's full path, its name (after the last separator), its
    // extension (after the name's last ".") and its name without extension.
    CString GetPathName() const { return m_strPathName; }
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    // The first of the files chosen (null when none was), and each one's full
    // path in turn: pos moves on, to null after the last.
    POSITION GetStartPosition() const;
    CString GetNextPathName(POSITION& pos) const;

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;
    DWORD m_dwFlags;

private:
    CString m_strPathName;        // the first file's full path
    std::vector<CString> m_paths; // every file's, in the order picked
};
