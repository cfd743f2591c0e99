// The list operations of the Scripts page on a real list view.
#include <unistd.h>

#include <QTableWidget>

#include "DataObj.h"
#include "PropsTest.h"
#include "platform/gui/GuiTest.h"

namespace {
using Strings = std::vector<std::string>;

// Runs the list operations of CDataObj against a live report-mode list view. Such an operation has
// two results that must agree: the rows the view shows, read back by Rows, and the entries stored
// in m_data, read back by Entries. The separate m_nCount has to match both. Google Test builds a
// new fixture for each test, so a test starts with empty data, an empty list with its columns in
// place, and its own temporary folder.
class ScriptListTest : public GuiTest {
protected:
    // The order matters: the strings are registered before InsertColumns needs the titles, and the
    // parent has its handle before the list is created as its child. A failed ASSERT here keeps
    // the test body from running, but TearDown still runs.
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(m_dir.isValid());
        ResRegisterStrings(); // the column titles and the question
        AfxCreateQtHandle(&m_parent, new CQtWndImpl(new QWidget));
        m_hList = AfxCreateControl(nullptr, WC_LISTVIEW, "", WS_CHILD | WS_VISIBLE | WS_BORDER | LVS_REPORT,
                                   0, CRect(0, 0, 400, 200), &m_parent, 1009, nullptr);
        ASSERT_NE(m_hList, nullptr);
        m_data.InsertColumns(m_hList);
    }

    // Undoes SetUp in reverse: the child list goes before its parent window, and the base class
    // comes last.
    void TearDown() override
    {
        AfxDestroyHandle(m_hList);
        m_parent.DestroyWindow();
        GuiTest::TearDown();
    }

    // Adds an entry as the profile would hold it.
    void AddEntry(const std::string& name, const std::string& folder, const std::string& begin = "<b>",
                  const std::string& end = "</b>")
    {
        // Only the stored data changes here, so the row appears at the next FillList. The array
        // and m_nCount grow together because nothing ties them to each other. The default marks
        // have no "\n", while marks read from a file by AddScript do, which lets a test tell the
        // two sources apart.
        m_data.m_scripts.Add(CSctipt(name.c_str(), begin.c_str(), end.c_str(), folder.c_str()));
        ++m_data.m_nCount;
    }

    // Uses the same "File|Begin|End|Path" form as Rows, so one expected value can be compared with
    // both the view and the stored data.
    Strings Entries() const
    {
        Strings out;
        for (int i = 0; i < m_data.m_scripts.GetSize(); ++i) {
            const CSctipt& s = m_data.m_scripts[i];
            out.push_back(std::string(s.m_strName) + "|" + (LPCTSTR)s.m_strBeginMark + "|" +
                          (LPCTSTR)s.m_strEndMark + "|" + (LPCTSTR)s.m_strPath);
        }
        return out;
    }

    QTemporaryDir m_dir;
    CWnd m_parent;
    HWND m_hList = nullptr;
    CDataObj m_data;
};

// No FillList has run yet, so these are the widths InsertColumns itself gives.
TEST_F(ScriptListTest, ColumnsAreFileBeginEndPathEachOf73Pixels)
{
    char title[32];
    for (int k = 0; k < 4; ++k) {
        LVCOLUMN col{};
        col.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM | LVCF_FMT;
        col.pszText = title;
        col.cchTextMax = sizeof(title);
        // Fatal on failure, because title would otherwise be compared without having been filled.
        ASSERT_TRUE(::SendMessage(m_hList, LVM_GETCOLUMN, (WPARAM)k, reinterpret_cast<LPARAM>(&col)));
        EXPECT_EQ(std::string(title), (Strings{"File", "Begin", "End", "Path"}[(size_t)k]));
        EXPECT_EQ(col.cx, 73);
        EXPECT_EQ(col.iSubItem, k);
        EXPECT_EQ(col.fmt, LVCFMT_LEFT);
    }
}

// Entries from the profile show their marks just as stored, while the added file's marks carry the
// line end they were read with.
TEST_F(ScriptListTest, FillListShowsTheStoredOrderAndANewScriptGoesAtTheBottomSelected)
{
    AddEntry("a.js", "/x/", "<a>", "</a>");
    AddEntry("b.js", "/y/", "<b>", "</b>");
    AddEntry("c.js", "/z/", "<c>", "</c>");
    EXPECT_EQ(m_data.FillList(m_hList), 1);
    EXPECT_EQ(Rows(m_hList), (Strings{"a.js|<a>|</a>|/x/", "b.js|<b>|</b>|/y/", "c.js|<c>|</c>|/z/"}));

    std::string folder = Folder(m_dir, "s");
    std::string d = WriteScript(folder, "d.js", "<script d>", "</script>");
    EXPECT_NE(m_data.AddScript(m_hList, d.c_str()), 0);
    EXPECT_EQ(Rows(m_hList).back(), "d.js|<script d>\n|</script>\n|" + folder);
    EXPECT_EQ(Rows(m_hList).size(), 4u);
    EXPECT_EQ(Entries().back(), "d.js|<script d>\n|</script>\n|" + folder);
    EXPECT_EQ(m_data.m_nCount, 4);
    // A search from -1 starts at the top, so 3 is the first selected row; together with a selected
    // count of 1 it is the only one.
    EXPECT_EQ(::SendMessage(m_hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 3);
    EXPECT_EQ(::SendMessage(m_hList, LVM_GETSELECTEDCOUNT), 1);
}

// Each move takes the selected entry and its row one place, keeps it
// selected, and stops at either end; what is stored follows the rows.
TEST_F(ScriptListTest, MovesChangeTheStoredOrderAndStopAtTheEnds)
{
    AddEntry("a.js", "/a/");
    AddEntry("b.js", "/b/");
    AddEntry("c.js", "/c/");
    m_data.FillList(m_hList);
    // FillList leaves no row selected, and a move then reports 0.
    EXPECT_EQ(m_data.MoveScript(m_hList, -1), 0) << "no row selected";
    // The steps share one list, each starting from the order the step before left. From "abc",
    // moving row 2 up gives "acb" and moving row 1 up gives "cab"; row 0 cannot go higher, so the
    // result is 0. Moving row 0 down gives "acb", row 2 cannot go lower, and moving row 1 down
    // restores "abc".
    struct Step {
        int row, by, result;
        const char* order; // the entries' first letters, top first
        int selected;
    } steps[] = {
        {2, -1, 1, "acb", 1}, {1, -1, 1, "cab", 0}, {0, -1, 0, "cab", 0},
        {0, 1, 1, "acb", 1},  {2, 1, 0, "acb", 2},  {1, 1, 1, "abc", 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.row) + (step.by < 0 ? " up" : " down"));
        // Row -1 addresses all items, so this clears the selection the previous step left. The
        // list allows several selected rows, and without this the topmost old one could be moved
        // instead of step.row.
        SelectRow(m_hList, -1, false);
        SelectRow(m_hList, step.row);
        EXPECT_EQ(m_data.MoveScript(m_hList, step.by), step.result);
        std::string entries, rows;
        for (const std::string& e : Entries())
            entries += e[0];
        for (const std::string& r : Rows(m_hList))
            rows += r[0];
        EXPECT_EQ(entries, step.order);
        EXPECT_EQ(rows, step.order);
        EXPECT_EQ(::SendMessage(m_hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), step.selected);
        EXPECT_EQ(::SendMessage(m_hList, LVM_GETSELECTEDCOUNT), 1);
    }
    EXPECT_EQ(m_data.m_nCount, 3);
}

// The columns fit their texts, so a long name shows whole, and the whole
// text is each cell's tooltip.
TEST_F(ScriptListTest, ColumnsFitTheirTextsAndTooltipsHoldThem)
{
    // Far too long for the initial 73 pixels, so the width check passes only if filling the list
    // widens the column.
    const std::string name = "urchin-trails-and-their-mesh-loader.js";
    AddEntry(name, "/a/very/long/folder/of/scripts/for/the/site/", "<script id=\"urchin-trails\">",
             "</script>");
    ::SendMessage(m_hList, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_INFOTIP);
    m_data.FillList(m_hList);
    auto* view = qobject_cast<QTableWidget*>(AfxGetWidget(m_hList));
    ASSERT_NE(view, nullptr);
    for (int c = 0; c < 4; ++c) {
        QTableWidgetItem* item = view->item(0, c);
        ASSERT_NE(item, nullptr);
        SCOPED_TRACE(item->text().toStdString());
        // Strictly greater, since a cell needs some room around its text.
        EXPECT_GT(view->columnWidth(c), view->fontMetrics().horizontalAdvance(item->text()));
        EXPECT_EQ(item->toolTip(), item->text());
    }
    EXPECT_EQ(view->item(0, 0)->text().toStdString(), name);
}

// An empty list still counts as success: 1 means the fill was done, not that there are rows. A
// null handle gives 0.
TEST_F(ScriptListTest, FillListOfAnEmptyListSucceedsWithNoRows)
{
    EXPECT_EQ(m_data.FillList(m_hList), 1);
    EXPECT_TRUE(Rows(m_hList).empty());
}

TEST_F(ScriptListTest, APathWithoutSeparatorGivesAnEmptyFolder)
{
    WriteScript(Folder(m_dir), "bare.js", "<s>", "</s>");
    char saved[MAX_PATH];
    ASSERT_NE(getcwd(saved, sizeof(saved)), nullptr);
    // The bare name can only be opened relative to the current directory, so the test moves into
    // the script's folder for the one call.
    ASSERT_EQ(chdir(m_dir.path().toUtf8().constData()), 0);
    int result = m_data.AddScript(m_hList, "bare.js");
    // The directory belongs to the whole process, so it is restored before the results are checked
    // and later tests are not affected.
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(result, 1);
    EXPECT_EQ(Rows(m_hList), (Strings{"bare.js|<s>\n|</s>\n|"}));
    EXPECT_EQ(Entries(), (Strings{"bare.js|<s>\n|</s>\n|"}));
}

// A refused script must leave the row, the entry and the count that were there before, with
// nothing half added.
TEST_F(ScriptListTest, AScriptWithoutBothMarksIsRefused)
{
    std::string folder = Folder(m_dir);
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {
        {"one mark line", folder + "one.js"},
        {"missing file", folder + "none.js"},
    };
    QFile f(QString::fromStdString(folder + "one.js"));
    f.open(QIODevice::WriteOnly);
    f.write("<script>\r\nrun();\r\n");
    // Closed here so that the text is on disk before AddScript opens the file; f lives until the
    // end of the test.
    f.close();
    AddEntry("kept.js", "/k/");
    m_data.FillList(m_hList);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_data.AddScript(m_hList, c.path.c_str()), 0);
        EXPECT_EQ(Rows(m_hList), (Strings{"kept.js|<b>|</b>|/k/"}));
        EXPECT_EQ(m_data.m_nCount, 1);
        EXPECT_EQ(Entries().size(), 1u);
    }
}

// Adding does not look for duplicates, so the list holds two equal rows. Deleting must go by the
// selected row: a removal by matching text could take both.
TEST_F(ScriptListTest, TheSameFileAddedTwiceThenDeletedOnceLeavesOne)
{
    std::string folder = Folder(m_dir);
    std::string path = WriteScript(folder, "twice.js", "<t>", "</t>");
    AddEntry("other.js", "/o/");
    m_data.FillList(m_hList);
    ASSERT_EQ(m_data.AddScript(m_hList, path.c_str()), 1);
    ASSERT_EQ(m_data.AddScript(m_hList, path.c_str()), 1);
    ASSERT_EQ(Rows(m_hList).size(), 3u);
    EXPECT_EQ(m_data.m_nCount, 3);

    // The second add left its new row 2 selected. It is deselected so that row 1 is the only
    // choice.
    SelectRow(m_hList, 2, false);
    SelectRow(m_hList, 1); // the older of the two equal rows
    EXPECT_EQ(m_data.DeleteScript(m_hList), 1);
    std::string row = "twice.js|<t>\n|</t>\n|" + folder;
    EXPECT_EQ(Rows(m_hList), (Strings{"other.js|<b>|</b>|/o/", row}));
    EXPECT_EQ(Entries(), (Strings{"other.js|<b>|</b>|/o/", row}));
    EXPECT_EQ(m_data.m_nCount, 2);
    // The remaining copy moves up from row 2 to row 1 and takes over the selection.
    EXPECT_EQ(::SendMessage(m_hList, LVM_GETNEXTITEM, (WPARAM)-1, LVNI_SELECTED), 1)
        << "the row below the deleted one is selected";
}

TEST_F(ScriptListTest, ReplaceRewritesTheSelectedRowAndEntryInPlace)
{
    AddEntry("a.js", "/a/");
    AddEntry("b.js", "/b/");
    AddEntry("c.js", "/c/");
    m_data.FillList(m_hList);
    std::string folder = Folder(m_dir, "new");
    std::string path = WriteScript(folder, "n.js", "<n>", "</n>");

    // Without a selection, a valid script file is not enough: the call returns 0 and the rows
    // stay.
    EXPECT_EQ(m_data.ReplaceScript(m_hList, path.c_str()), 0) << "no row selected";
    EXPECT_EQ(Rows(m_hList)[1], "b.js|<b>|</b>|/b/");

    SelectRow(m_hList, 1);
    EXPECT_EQ(m_data.ReplaceScript(m_hList, path.c_str()), 1);
    std::string row = "n.js|<n>\n|</n>\n|" + folder;
    // The neighbours are compared too, so a replacement that removed the row and appended a new
    // one would fail.
    EXPECT_EQ(Rows(m_hList), (Strings{"a.js|<b>|</b>|/a/", row, "c.js|<b>|</b>|/c/"}));
    EXPECT_EQ(Entries(), (Strings{"a.js|<b>|</b>|/a/", row, "c.js|<b>|</b>|/c/"}));
    EXPECT_EQ(m_data.m_nCount, 3);
}

TEST_F(ScriptListTest, WithSeveralRowsSelectedOnlyTheTopmostIsUsed)
{
    AddEntry("a.js", "/a/");
    AddEntry("b.js", "/b/");
    AddEntry("c.js", "/c/");
    AddEntry("d.js", "/d/");
    m_data.FillList(m_hList); // a b c d
    SelectRow(m_hList, 1);
    SelectRow(m_hList, 3);
    ASSERT_EQ(::SendMessage(m_hList, LVM_GETSELECTEDCOUNT), 2);

    std::string folder = Folder(m_dir);
    std::string path = WriteScript(folder, "r.js", "<r>", "</r>");
    EXPECT_EQ(m_data.ReplaceScript(m_hList, path.c_str()), 1);
    std::string row = "r.js|<r>\n|</r>\n|" + folder;
    EXPECT_EQ(Rows(m_hList)[1], row);
    EXPECT_EQ(Rows(m_hList)[3], "d.js|<b>|</b>|/d/");

    // Nothing is selected anew, so this also shows that the replaced row 1 kept its selection: the
    // delete takes r.js there and leaves d.js, the lower selected row.
    EXPECT_EQ(m_data.DeleteScript(m_hList), 1);
    EXPECT_EQ(Rows(m_hList), (Strings{"a.js|<b>|</b>|/a/", "c.js|<b>|</b>|/c/", "d.js|<b>|</b>|/d/"}));
    EXPECT_EQ(Entries(), (Strings{"a.js|<b>|</b>|/a/", "c.js|<b>|</b>|/c/", "d.js|<b>|</b>|/d/"}));
}

TEST_F(ScriptListTest, DeleteWithoutSelectionChangesNothing)
{
    AddEntry("a.js", "/a/");
    m_data.FillList(m_hList);
    EXPECT_EQ(m_data.DeleteScript(m_hList), 0);
    EXPECT_EQ(Rows(m_hList).size(), 1u);
    EXPECT_EQ(m_data.m_nCount, 1);
}

TEST_F(ScriptListTest, UpdateAllRefreshesChangedMarksAndThenFindsNothingToDo)
{
    std::string folder = Folder(m_dir);
    WriteScript(folder, "a.js", "<a>", "</a>");
    WriteScript(folder, "b.js", "<b>", "</b>");
    // These marks end in "\n" like those read from the files. With AddEntry's defaults, b.js would
    // differ from its file although nobody changed it.
    AddEntry("a.js", folder, "<a>\n", "</a>\n");
    AddEntry("b.js", folder, "<b>\n", "</b>\n");
    m_data.FillList(m_hList);
    // Rewritten after the fill, so the stored marks of a.js are now out of date and those of b.js
    // are not.
    WriteScript(folder, "a.js", "<a new>", "</a new>");

    EXPECT_EQ(m_data.UpdateAllScripts(m_hList), 1);
    EXPECT_EQ(Rows(m_hList), (Strings{"a.js|<a new>\n|</a new>\n|" + folder, "b.js|<b>\n|</b>\n|" + folder}));
    EXPECT_EQ(Entries()[0], "a.js|<a new>\n|</a new>\n|" + folder);
    EXPECT_TRUE(m_ui.calls.empty());

    // The first pass stored the new marks, so the second finds no difference and returns 0.
    EXPECT_EQ(m_data.UpdateAllScripts(m_hList), 0);
    EXPECT_TRUE(m_ui.calls.empty());
}

// The result tells whether the list changed, not what was answered: No gives 0 when nothing else
// differs, but 1 when the existing file's marks were refreshed in the same pass.
TEST_F(ScriptListTest, UpdateAllAsksOnceAboutTwoMissingFiles)
{
    struct Case {
        const char* name;
        int answer;
        bool markChanged;
        int result;
        Strings rows;
    };
    std::string folder = Folder(m_dir);
    std::string kept = "kept.js|<k2>\n|</k2>\n|" + folder;
    std::string keptOld = "kept.js|<k>\n|</k>\n|" + folder;
    Case cases[] = {
        {"Yes removes both", IDYES, false, 1, {keptOld}},
        {"No keeps both",
         IDNO,
         false,
         0,
         {"gone1.js|<b>|</b>|/nowhere/", keptOld, "gone2.js|<b>|</b>|/nowhere/"}},
        {"No with a refreshed mark",
         IDNO,
         true,
         1,
         {"gone1.js|<b>|</b>|/nowhere/", kept, "gone2.js|<b>|</b>|/nowhere/"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::SendMessage(m_hList, LVM_DELETEALLITEMS);
        // The cases share one fixture, so rows, entries, count and recorded calls are all reset;
        // otherwise the sizes checked below would add up from case to case.
        m_data.m_scripts.RemoveAll();
        m_data.m_nCount = 0;
        m_ui.calls.clear();
        WriteScript(folder, "kept.js", "<k>", "</k>");
        AddEntry("gone1.js", "/nowhere/");
        AddEntry("kept.js", folder, "<k>\n", "</k>\n");
        // The missing files stand on both sides of kept.js. Removing the first shifts the rows
        // after it, and the second must still be found.
        AddEntry("gone2.js", "/nowhere/");
        m_data.FillList(m_hList);
        if (c.markChanged)
            WriteScript(folder, "kept.js", "<k2>", "</k2>");
        m_ui.answers = {c.answer};

        EXPECT_EQ(m_data.UpdateAllScripts(m_hList), c.result);
        // One beep and one question for both missing files; asking for each file would record more
        // calls.
        ASSERT_EQ(m_ui.calls.size(), 2u);
        EXPECT_EQ(m_ui.calls[0].kind, "MessageBeep");
        EXPECT_EQ(m_ui.calls[0].type, 0xFFFFFFFFu);
        EXPECT_EQ(m_ui.calls[1].kind, "MessageBox");
        EXPECT_EQ(m_ui.calls[1].caption, "Confirm deleting files");
        EXPECT_EQ(m_ui.calls[1].text, "Found one or more not existing scripts file. Are your wish to delete "
                                      "all such files from the list?");
        EXPECT_EQ(m_ui.calls[1].type, (UINT)(MB_YESNO | MB_ICONQUESTION));
        EXPECT_EQ(Rows(m_hList), c.rows);
        // Yes takes the two missing entries from the three and leaves 1; No leaves all 3.
        EXPECT_EQ(m_data.m_nCount, c.answer == IDYES ? 1 : 3);
        EXPECT_EQ(Entries().size(), c.answer == IDYES ? 1u : 3u);
    }
}

TEST_F(ScriptListTest, ANullHandleDoesNothing)
{
    AddEntry("a.js", "/a/");
    // The script file is valid, so the zeros below come from the null handle and not from a file
    // that cannot be read.
    std::string path = WriteScript(Folder(m_dir), "n.js", "<n>", "</n>");
    EXPECT_EQ(m_data.InsertColumns(nullptr), 0);
    EXPECT_EQ(m_data.FillList(nullptr), 0);
    EXPECT_EQ(m_data.AppendLastRow(nullptr), 0);
    EXPECT_EQ(m_data.AddScript(nullptr, path.c_str()), 0);
    EXPECT_EQ(m_data.ReplaceScript(nullptr, path.c_str()), 0);
    EXPECT_EQ(m_data.SetSelectedScript(nullptr, "x", "<x>", "</x>", "/x/"), 0);
    EXPECT_EQ(m_data.DeleteScript(nullptr), 0);
    EXPECT_EQ(m_data.MoveScript(nullptr, 1), 0);
    EXPECT_EQ(m_data.UpdateAllScripts(nullptr), 0);
    // The stored data must stay as it was too: no operation may change an entry before it finds
    // that there is no list to show it.
    EXPECT_EQ(Entries(), (Strings{"a.js|<b>|</b>|/a/"}));
    EXPECT_EQ(m_data.m_nCount, 1);
}
} // namespace
