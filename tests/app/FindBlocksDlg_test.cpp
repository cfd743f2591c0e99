// Tools > Find Shared Blocks...: the scan of the source folder opens "Find
// Shared Blocks" with the groups the pages share, the chosen group's
// versions (the text with {{root}} first), the chosen text beside where the
// others differ; Make Script writes the chosen text's bytes to the file named
// and registers it at the end of the script list. The pages are not written.
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>

#include "AppTest.h"
#include "FindBlocksDlg.h"
#include "MenuSite.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {

class FindBlocksDlgTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        ASSERT_TRUE(Start());
        menusite::Write(site.path());
        Doc()->m_data.m_strFolder = (site / "site").c_str();
        Doc()->m_data.m_strExtensions = "html";
    }
    static QTableWidget* List(CFindBlocksDlg& dlg, int nID)
    {
        return qobject_cast<QTableWidget*>(AfxGetWidget(::GetDlgItem(dlg.m_hWnd, nID)));
    }
    static std::vector<std::vector<std::string>> Rows(QTableWidget* table)
    {
        std::vector<std::vector<std::string>> rows;
        for (int r = 0; r < table->rowCount(); ++r) {
            rows.emplace_back();
            for (int c = 0; c < table->columnCount(); ++c) {
                QTableWidgetItem* item = table->item(r, c);
                rows.back().push_back(item ? item->text().toStdString() : "");
            }
        }
        return rows;
    }
    static std::string Text(CFindBlocksDlg& dlg, int nID)
    {
        CString str;
        dlg.GetDlgItemText(nID, str);
        return str.str();
    }
    static void Click(QTableWidget* table, int nRow)
    {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                          table->visualItemRect(table->item(nRow, 0)).center());
    }
    // Runs fn on the dialog once Tools > Find Shared Blocks... has it up, then closes it.
    void OnDialog(std::function<void(CFindBlocksDlg&, QWidget*)> fn)
    {
        WhenModal([fn](QWidget* w) {
            auto* dlg = dynamic_cast<CFindBlocksDlg*>(CWnd::FromHandle(AfxGetWidgetHandle(w)));
            ASSERT_NE(dlg, nullptr) << w->windowTitle().toStdString();
            EXPECT_EQ(w->windowTitle(), "Find Shared Blocks");
            fn(*dlg, w);
            ::SendMessage(dlg->m_hWnd, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
        });
        Command(ID_FIND_BLOCKS);
    }
};

const char* const kMenuMarks = "<script type=\"text/javascript\" id=\"menu\"> ... </script>";

TEST_F(FindBlocksDlgTest, ListsTheGroupsAndMakesTheScriptWithRootAtTheEndOfTheList)
{
    AddScript(site / "other.js", "<p class=\"other\">\nother\n</p>\n");
    const TreeState before = Snapshot(site / "site");
    std::vector<std::vector<std::string>> groups, versions, afterMake;
    std::string summary, text, variants, versionText;
    ui.fileAnswers = {site / "shared-menu.js", site / "menu-one-down.js"};
    OnDialog([&](CFindBlocksDlg& dlg, QWidget*) {
        summary = Text(dlg, IDC_BLOCKS_SUMMARY);
        groups = Rows(List(dlg, IDC_BLOCKS_LIST));
        versions = Rows(List(dlg, IDC_BLOCKS_VERSIONS));
        text = Text(dlg, IDC_BLOCKS_TEXT);
        variants = Text(dlg, IDC_BLOCKS_VARIANTS);
        // The proposed text with {{root}} is chosen: Make Script writes it.
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAKE_SCRIPT, BN_CLICKED), 0);
        // Version 2 (one folder down), chosen by a click, made a second script.
        Click(List(dlg, IDC_BLOCKS_VERSIONS), 2);
        versionText = Text(dlg, IDC_BLOCKS_TEXT);
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAKE_SCRIPT, BN_CLICKED), 0);
        afterMake = Rows(List(dlg, IDC_BLOCKS_LIST));
    });

    EXPECT_EQ(summary, "3 shared blocks in 11 pages read");
    ASSERT_EQ(groups.size(), 3u);
    EXPECT_EQ(groups[0], std::vector<std::string>({kMenuMarks, "11", "5", "6", ""}));
    EXPECT_EQ(groups[1], std::vector<std::string>(
                             {"<script type=\"text/javascript\"> ... </script>", "11", "1", "4", ""}));
    EXPECT_EQ(groups[2],
              std::vector<std::string>({"<!-- footer --> ... <!-- /footer -->", "11", "1", "4", ""}));
    ASSERT_EQ(versions.size(), 6u);
    EXPECT_EQ(versions[0][0], "With {{root}}: one script for every folder depth (gives 3 versions)");
    EXPECT_EQ(versions[1], std::vector<std::string>({"Version 1", "3", "100%", "about.html:10"}));
    EXPECT_EQ(versions[2], std::vector<std::string>({"Version 2", "3", "94%", "Projects/a.html:10"}));
    EXPECT_EQ(text + "\n", menusite::Menu("{{root}}"));
    // Beside it each version against the text its page would get: those of
    // every depth the same, the edited copies with their edits.
    EXPECT_NE(variants.find("Version 2, Projects/a.html:10\nthe same"), std::string::npos) << variants;
    EXPECT_NE(variants.find("Version 4, contact.html:10\n@@ -4,3 +4,3 @@\n"), std::string::npos) << variants;
    EXPECT_NE(variants.find("\n+document.write(' | <a href=\"contact.html\">Contacts</a>');"),
              std::string::npos)
        << variants;
    EXPECT_EQ(versionText + "\n", menusite::Menu("../"));

    // The files hold the chosen texts' bytes; both are registered, in that
    // order, after the script that was there; the group says which.
    EXPECT_EQ(ReadFileBytes(site / "shared-menu.js"), menusite::Menu("{{root}}"));
    EXPECT_EQ(ReadFileBytes(site / "menu-one-down.js"), menusite::Menu("../"));
    const CScriptArray& scripts = Doc()->m_data.m_scripts;
    ASSERT_EQ(scripts.GetSize(), 3);
    EXPECT_EQ(scripts.GetAt(0).m_strName, "other.js");
    EXPECT_EQ(scripts.GetAt(1).m_strName, "shared-menu.js");
    EXPECT_EQ(scripts.GetAt(1).m_strPath, site.path().c_str());
    EXPECT_EQ(scripts.GetAt(1).m_strBeginMark, "<script type=\"text/javascript\" id=\"menu\">\n");
    EXPECT_EQ(scripts.GetAt(1).m_strEndMark, "</script>\n");
    EXPECT_EQ(scripts.GetAt(2).m_strName, "menu-one-down.js");
    EXPECT_EQ(afterMake[0][4], "menu-one-down.js");
    EXPECT_EQ(Snapshot(site / "site"), before);

    // Updated with the script with {{root}}: each page the links of its depth.
    Doc()->m_data.m_scripts.RemoveAt(2);
    Doc()->m_data.m_nUnlikeRule = CDataObj::UNLIKE_LEAVE;
    Command(ID_UPDATE);
    for (const menusite::Page& page : menusite::Pages())
        EXPECT_EQ(ReadFileBytes(site / ("site/" + page.rel)),
                  menusite::PageText(page, menusite::Menu(page.root)))
            << page.rel;
}

// A group a registered script covers says so; the marks' indentation stays
// in the script made, and the pages' own braces are written to stay;
// Cancel in the file dialog writes and registers nothing.
TEST_F(FindBlocksDlgTest, RegisteredGroupsAreMarkedAndIndentationIsKept)
{
    AddScript(site / "menu.js", menusite::Menu("{{root}}"));
    // A "{{" of the pages' own is written so that the script gives it back.
    const std::string nav =
        "  <div id=\"nav\">\n    <a href=\"/\">Top</a>\n    <a href=\"/map\">{{Map}}</a>\n  </div>\n";
    for (const char* rel : {"site/index.html", "site/about.html", "site/news.html"})
        WriteFileBytes(site / rel, ReadFileBytes(site / rel) + nav);
    std::vector<std::vector<std::string>> groups;
    ui.fileAnswers = {"", site / "nav.js"};
    OnDialog([&](CFindBlocksDlg& dlg, QWidget*) {
        groups = Rows(List(dlg, IDC_BLOCKS_LIST));
        QTableWidget* list = List(dlg, IDC_BLOCKS_LIST);
        for (int r = 0; r < list->rowCount(); ++r)
            if (list->item(r, 0)->text().startsWith("<div"))
                Click(list, r);
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAKE_SCRIPT, BN_CLICKED), 0);
        EXPECT_EQ(Doc()->m_data.m_scripts.GetSize(), 1);
        ::SendMessage(dlg.m_hWnd, WM_COMMAND, MAKEWPARAM(IDC_MAKE_SCRIPT, BN_CLICKED), 0);
    });
    ASSERT_GE(groups.size(), 4u);
    EXPECT_EQ(groups[0][0], kMenuMarks);
    EXPECT_EQ(groups[0][4], "menu.js");
    EXPECT_EQ(
        ReadFileBytes(site / "nav.js"),
        "  <div id=\"nav\">\n    <a href=\"/\">Top</a>\n    <a href=\"/map\">{{{{Map}}</a>\n  </div>\n");
    ASSERT_EQ(Doc()->m_data.m_scripts.GetSize(), 2);
    EXPECT_EQ(Doc()->m_data.m_scripts.GetAt(1).m_strName, "nav.js");
}

// Esc stops the scan between pages: no dialog, the status bar says so, and
// the next command runs.
TEST_F(FindBlocksDlgTest, EscStopsTheScan)
{
    // Enough pages that the scan is still reading when it first handles events.
    const std::string page = menusite::PageText(menusite::Pages()[0], menusite::Menu("../"));
    for (int i = 0; i < 6000; ++i) {
        const std::string folder = site / ("site/many" + std::to_string(i % 10));
        std::filesystem::create_directories(folder);
        WriteFileBytes(folder + "/p" + std::to_string(i) + ".html", page);
    }
    bool opened = false;
    WhenModal([&](QWidget* w) {
        opened = true;
        ::SendMessage(AfxGetWidgetHandle(w), WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    });
    FrameWidget()->activateWindow();
    std::function<void()> poll = [&]() {
        if (Frame()->m_bRunning)
            QTest::keyClick(FrameWidget(), Qt::Key_Escape);
        else if (!opened)
            QTimer::singleShot(1, poll);
    };
    QTimer::singleShot(0, poll);
    Command(ID_FIND_BLOCKS);
    EXPECT_FALSE(opened);
    EXPECT_FALSE(Frame()->m_bRunning);
    EXPECT_EQ(Frame()->m_wndStatusBar.GetPaneText(0), "Find Shared Blocks stopped");
    // Without its settings it says what is missing.
    Doc()->m_data.m_strExtensions = "";
    Command(ID_FIND_BLOCKS);
    ASSERT_EQ(ui.calls.size(), 1u);
    EXPECT_EQ(ui.calls[0].text,
              "Give the source folder and its extensions first, on the Source page of the properties.");
}

} // namespace
