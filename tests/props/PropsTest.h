// Helpers of the Properties dialog tests: script files on disk and the rows
// of a list view read back through its messages.
#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <string>
#include <vector>

#include <unistd.h>

#include "Dialogs.h"
#include "ListView.h"
#include "MosaikerDoc.h"
#include "Strings.h"
#include "platform/gui/GuiTest.h"

// Writes a script file whose mark lines are begin and end (a line of code
// between them) into folder, which ends with a separator; returns its path.
// The marks read back end in "\n", as lines read from a text stream do.
inline std::string WriteScript(const std::string& folder, const std::string& name, const std::string& begin,
                               const std::string& end)
{
    QDir().mkpath(QString::fromStdString(folder));
    std::string path = folder + name;
    QFile f(QString::fromStdString(path));
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write((begin + "\r\nrun();\r\n" + end + "\r\n").c_str());
    return path;
}

inline std::string Folder(const QTemporaryDir& dir, const std::string& sub = "")
{
    std::string f = dir.path().toStdString() + "/";
    return sub.empty() ? f : f + sub + "/";
}

inline std::string RowText(HWND hList, int row, int sub)
{
    char buf[260];
    LVITEM item{};
    item.iSubItem = sub;
    item.pszText = buf;
    item.cchTextMax = sizeof(buf);
    ::SendMessage(hList, LVM_GETITEMTEXT, (WPARAM)row, reinterpret_cast<LPARAM>(&item));
    return buf;
}

// Every row as "File|Begin|End|Path", top to bottom.
inline std::vector<std::string> Rows(HWND hList)
{
    std::vector<std::string> rows;
    int n = (int)::SendMessage(hList, LVM_GETITEMCOUNT);
    for (int i = 0; i < n; ++i)
        rows.push_back(RowText(hList, i, 0) + "|" + RowText(hList, i, 1) + "|" + RowText(hList, i, 2) + "|" +
                       RowText(hList, i, 3));
    return rows;
}

inline void SelectRow(HWND hList, int row, bool select = true)
{
    LVITEM item{};
    item.state = select ? LVIS_SELECTED : 0;
    item.stateMask = LVIS_SELECTED;
    ::SendMessage(hList, LVM_SETITEMSTATE, (WPARAM)row, reinterpret_cast<LPARAM>(&item));
}

class CTestMainWnd : public CWnd {
public:
    CDocument* m_pDoc = nullptr;
    CDocument* GetActiveDocument() override { return m_pDoc; }
};

inline std::string Cwd()
{
    char buf[MAX_PATH];
    return getcwd(buf, sizeof(buf)) ? buf : "";
}

// A document with two scripts behind a main window, as the sheet finds
// them through the current thread; the sheet's tests and pictures use it.
class DocumentTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ResRegisterStrings();
        ResRegisterDialogs();
        ASSERT_TRUE(m_dir.isValid());
        m_app.m_pMainWnd = &m_main;
        m_main.m_pDoc = &m_doc;
        m_web = Folder(m_dir, "web");
        m_scripts = Folder(m_dir, "js");
        QDir().mkpath(QString::fromStdString(m_web + "sub"));
        WriteScript(m_scripts, "a.js", "<a>", "</a>");
        WriteScript(m_scripts, "b.js", "<b>", "</b>");
        CDataObj& d = m_doc.m_data;
        d.m_strFolder = m_web.c_str();
        d.m_strExtensions = "html,htm,asp";
        d.m_bIncludeSubfolders = 1;
        d.m_scripts.Add(CSctipt("a.js", "<a>\n", "</a>\n", m_scripts.c_str()));
        d.m_scripts.Add(CSctipt("b.js", "<b>\n", "</b>\n", m_scripts.c_str()));
        d.m_nCount = 2;
        m_doc.SetTitle("before");
        m_cwd = Cwd();
    }

    void TearDown() override
    {
        EXPECT_EQ(Cwd(), m_cwd) << "the current directory must be restored";
        if (chdir(m_cwd.c_str()) != 0)
            ADD_FAILURE() << "cannot restore " << m_cwd;
        // Nothing of a test reaches the user's profile.
        m_doc.m_bSettingsChanged = FALSE;
        m_app.m_pMainWnd = nullptr;
        GuiTest::TearDown();
    }

    CWinApp m_app{"MosaikerTest"};
    CTestMainWnd m_main;
    CMosaikerDoc m_doc;
    QTemporaryDir m_dir;
    std::string m_web, m_scripts, m_cwd;
};
