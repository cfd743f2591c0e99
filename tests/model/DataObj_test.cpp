// The script entry and the settings object: values, copies and the profile form.
#include <climits>

#include <gtest/gtest.h>

#include "DataObj.h"
#include "Profile.h"
#include "TestUtil.h"

namespace {

// Runs the script entry and the settings object against a real profile kept in a temporary folder.
// The profile tests write raw values or numbered sections through the application object, let a
// settings object load them, then check its fields or save it and read the profile back. A list of
// n entries is stored as sections "0" to n-1, with n under "Folders" / "Count", and much of the
// code tests what happens when count and sections disagree. The profile folder is set apart from
// any one object, so the fixture sets it before each test and resets it afterwards.
const char* kBase = "Software\\Local AppWizard-Generated Applications\\Mosaiker";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetProfileFolder(dir.path().c_str());
        // This key and the name given to app make up the path that kBase spells out, and the .conf
        // path in the load test repeats both. They have to change together, or the checks look at
        // a place nobody writes.
        app.SetRegistryKey("Local AppWizard-Generated Applications");
    }
    // Runs before the fixture's members are destroyed, so the profile stops pointing at dir while
    // that folder still exists.
    void TearDown() override { AfxSetProfileFolder(nullptr); }

    // Opens the section's key for reading, which never creates it, so asking does not change the
    // answer.
    bool SectionExists(int i)
    {
        CString key;
        key.Format("%s\\%d", kBase, i);
        HKEY h = nullptr;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, key, 0, KEY_READ, &h) != ERROR_SUCCESS)
            return false;
        RegCloseKey(h);
        return true;
    }
    // Writes the profile form directly instead of through CDataObj::Save, so a test of Load does
    // not rest on Save. With n = 3 it stores s0.js to s2.js in sections "0" to "2" and a count of
    // 3; with 0 it writes the count alone. Higher sections already there stay.
    void StoreEntries(int n)
    {
        for (int i = 0; i < n; ++i) {
            CString section, name;
            section.Format("%d", i);
            name.Format("s%d.js", i);
            CSctipt(name, "<b>\n", "</b>\n", "/x/").SaveSection(&app, section);
        }
        app.WriteProfileInt("Folders", "Count", n);
    }

    TempDir dir;
    CWinApp app{"Mosaiker"};
};

TEST(SctiptTest, FieldsCopiesAndRunTimeClass)
{
    CSctipt s("menu.js", "<script>\n", "</script>\n", "/web/js/");
    EXPECT_EQ(CString("menu.js"), s.m_strName);
    EXPECT_EQ(CString("<script>\n"), s.m_strBeginMark);
    EXPECT_EQ(CString("</script>\n"), s.m_strEndMark);
    EXPECT_EQ(CString("/web/js/"), s.m_strPath);

    CSctipt copy(s);
    copy.m_strName = "other.js";
    EXPECT_EQ(CString("menu.js"), s.m_strName);
    EXPECT_EQ(CString("<script>\n"), copy.m_strBeginMark);
    CSctipt assigned;
    assigned = s;
    // Self-assignment has to leave the strings intact; the path checked next would show a loss.
    assigned = assigned;
    EXPECT_EQ(CString("/web/js/"), assigned.m_strPath);

    // With an empty path, joining path and name must give the bare name, with no slash put in.
    CSctipt noFolder("menu.js", "<a>\n", "</a>\n", "");
    EXPECT_EQ(CString("menu.js"), noFolder.m_strPath + noFolder.m_strName);

    // Objects are made from the class name as text, so each class must be registered for dynamic
    // creation under exactly this spelling.
    for (const char* name : {"CSctipt", "CDataObj", "CSource", "CMosaikerDoc"}) {
        SCOPED_TRACE(name);
        CObject* p = CRuntimeClass::CreateObject(name);
        ASSERT_NE(nullptr, p);
        EXPECT_STREQ(name, p->GetRuntimeClass()->m_lpszClassName);
        EXPECT_TRUE(p->IsKindOf(RUNTIME_CLASS(CCmdTarget)));
        delete p;
    }
}

TEST_F(ProfileTest, FirstStartGivesDefaults)
{
    CDataObj data;
    // Load reports 1 even though nothing has been stored yet.
    EXPECT_EQ(1, data.Load());
    EXPECT_EQ(CString("html,htm,asp"), data.m_strExtensions);
    EXPECT_EQ(CString(""), data.m_strFolder);
    EXPECT_EQ(1, data.m_bIncludeSubfolders);
    EXPECT_EQ(0, data.m_nCount);
    EXPECT_EQ(0, data.m_scripts.GetSize());
    EXPECT_EQ(10, data.m_nKeepRuns);
    // Each page keeps its line ends unless the profile says otherwise.
    EXPECT_TRUE(data.m_bKeepLineEnds);
    app.WriteProfileInt("Settings", "KeepLineEnds", 0);
    EXPECT_EQ(1, data.Load());
    EXPECT_FALSE(data.m_bKeepLineEnds);
}

// "Settings" / "KeepRuns": how many updates the journal keeps for Undo.
TEST_F(ProfileTest, TheUpdatesKeptForUndoAreStoredWithinTheirRange)
{
    // The range is 0 to 100 with both ends allowed. A value outside it gives the default of 10 and
    // is not moved to the nearest end: 101 loads as 10, not 100.
    struct Row {
        int stored;
        int loaded;
    } rows[] = {{3, 3}, {0, 0}, {100, 100}, {-1, 10}, {-5, 10}, {101, 10}, {5000, 10}, {INT_MIN, 10}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.stored);
        app.WriteProfileInt("Settings", "KeepRuns", row.stored);
        CDataObj data;
        data.Load();
        EXPECT_EQ(row.loaded, data.m_nKeepRuns);
    }
    // A value that is no number at all is no choice either.
    app.WriteProfileString("Settings", "KeepRuns", "all");
    {
        CDataObj data;
        data.Load();
        EXPECT_EQ(10, data.m_nKeepRuns);
    }
    CDataObj data;
    data.m_nKeepRuns = 7;
    data.Save();
    // The fallback of -1 differs from 7, so a value that was never written cannot pass.
    EXPECT_EQ(7, (int)app.GetProfileInt("Settings", "KeepRuns", -1));
    // Assignment leaves it to the Source page, which sets it in the document's object.
    CDataObj copy;
    copy = data;
    EXPECT_EQ(10, copy.m_nKeepRuns);
}

TEST_F(ProfileTest, SaveAndLoadRoundTripByteForByte)
{
    CDataObj data;
    data.Load();
    // The literal is split because a hex escape takes every hex digit after it, and the "b" would
    // otherwise join \xa9.
    data.m_strFolder = "/srv/w\xc3\xa9"
                       "b/";
    data.m_strExtensions = "html,htm";
    data.m_bIncludeSubfolders = 0;
    data.m_scripts.Add(CSctipt("a.js", "<script type=\"x\">\n", "</script>\n", "/js/"));
    // A byte that is not valid UTF-8, the signs = ; # and a line end inside a value, and an empty
    // path must all come back unchanged.
    data.m_scripts.Add(CSctipt("b\xff.vbs", "<SCRIPT = ; #\n", "</SCRIPT>", ""));
    EXPECT_EQ(1, data.Save());
    // The test never set m_nCount; Save brings it in line with the list.
    EXPECT_EQ(2, data.m_nCount);

    CDataObj back;
    back.Load();
    EXPECT_EQ(data.m_strFolder, back.m_strFolder);
    EXPECT_EQ(CString("html,htm"), back.m_strExtensions);
    EXPECT_EQ(0, back.m_bIncludeSubfolders);
    EXPECT_EQ(2, back.m_nCount);
    ASSERT_EQ(2, back.m_scripts.GetSize());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(data.m_scripts[i].m_strName, back.m_scripts[i].m_strName);
        EXPECT_EQ(data.m_scripts[i].m_strPath, back.m_scripts[i].m_strPath);
        EXPECT_EQ(data.m_scripts[i].m_strBeginMark, back.m_scripts[i].m_strBeginMark);
        EXPECT_EQ(data.m_scripts[i].m_strEndMark, back.m_scripts[i].m_strEndMark);
    }
}

TEST_F(ProfileTest, SaveRemovesStaleSectionsOnly)
{
    struct Row {
        const char* name;
        int stored;
        int kept;
    } rows[] = {{"five stored, three kept", 5, 3},
                {"empty list", 3, 0},
                {"as many as stored", 2, 2},
                {"more than stored", 1, 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears what the previous row left. Deleting a section that is not there merely returns
        // an error, which is ignored.
        for (int i = 0; i < 6; ++i) {
            CString key;
            key.Format("%s\\%d", kBase, i);
            RegDeleteKey(HKEY_CURRENT_USER, key);
        }
        StoreEntries(row.stored);
        CDataObj data;
        data.Load();
        // Entries go from the front, so the survivors have to move down: of five, s2.js to s4.js
        // remain and belong in sections 0 to 2, while 3 and 4 must go.
        while (data.m_scripts.GetSize() > row.kept)
            data.m_scripts.RemoveAt(0);
        while (data.m_scripts.GetSize() < row.kept)
            data.m_scripts.Add(CSctipt("n.js", "<n>\n", "</n>\n", "/"));
        data.Save();
        // The fallback of -7 tells a missing count from a stored 0.
        EXPECT_EQ(row.kept, (int)app.GetProfileInt("Folders", "Count", -7));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(i < std::max(row.kept, 0), SectionExists(i)) << "section " << i;
    }
}

// A count edited by hand or damaged must not decide how long Load takes or
// fill the list with empty entries: only the sections that exist below it
// load, in their order.
TEST_F(ProfileTest, LoadTakesTheEntrySectionsThatExistBelowTheCount)
{
    using Names = std::vector<std::string>;
    // A section loads only if its name is a plain decimal index below the count. With a count of
    // 100, "1" and "99" load, but "01", "+2", "3x", "-4" and "General" do not.
    struct Row {
        const char* name;
        const char* count; // as the file holds it
        Names sections;
        Names loaded;
    } rows[] = {
        {"the count as saved", "2", {"0", "1"}, {"0", "1"}},
        {"a count above the sections", "3", {"0", "1"}, {"0", "1"}},
        {"the largest count", "2147483647", {"0", "1"}, {"0", "1"}},
        {"a gap keeps the sections after it", "6", {"0", "2", "5"}, {"0", "2", "5"}},
        {"sections from the count on stay out", "2", {"0", "1", "2"}, {"0", "1"}},
        {"names that are no index", "100", {"1", "01", "+2", "3x", "-4", "General", "99"}, {"1", "99"}},
        {"a negative count", "-1", {"0"}, {}},
        {"a count beyond a DWORD", "4294967296", {"0"}, {}},
        {"a count that is no number", "many", {"0"}, {}},
        {"no count", nullptr, {"0"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row gets a profile folder of its own, so sections from an earlier row cannot be
        // loaded by a later one.
        TempDir profile;
        AfxSetProfileFolder(profile.path().c_str());
        // The section's name doubles as the script's name, so the loaded list shows which sections
        // were read and in what order.
        for (const std::string& section : row.sections)
            CSctipt(section.c_str(), "<b>\n", "</b>\n", "/x/").SaveSection(&app, section.c_str());
        // Written as a string so that the row can hold text or a number too large for an int; a
        // null leaves the count out.
        if (row.count)
            app.WriteProfileString("Folders", "Count", row.count);
        const std::string file = profile / "Local AppWizard-Generated Applications/Mosaiker.conf";
        const std::string before = ReadFileBytes(file);

        CDataObj data;
        EXPECT_EQ(1, data.Load());
        Names loaded;
        for (int i = 0; i < data.m_scripts.GetSize(); ++i)
            loaded.push_back((LPCTSTR)data.m_scripts[i].m_strName);
        EXPECT_EQ(row.loaded, loaded);
        EXPECT_EQ((int)row.loaded.size(), data.m_nCount);
        EXPECT_EQ(before, ReadFileBytes(file)) << "a read writes nothing";
    }
}

TEST_F(ProfileTest, SaveAfterADamagedCountKeepsWhatWasLoaded)
{
    StoreEntries(3);
    // Section 9 stands apart from 0 to 2, so the load finds four entries and the save must
    // renumber them: s9.js moves to section 3 and section 9 disappears.
    CSctipt("s9.js", "<b>\n", "</b>\n", "/x/").SaveSection(&app, "9");
    app.WriteProfileInt("Folders", "Count", INT_MAX);
    CDataObj data;
    data.Load();
    ASSERT_EQ(4, data.m_scripts.GetSize());
    data.Save();
    EXPECT_EQ(4, (int)app.GetProfileInt("Folders", "Count", -7));
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(i < 4, SectionExists(i)) << "section " << i;
    EXPECT_EQ(CString("s9.js"), app.GetProfileString("3", "Name"));

    // A count that reads as negative loads nothing, and the next Save writes
    // the true count and deletes nothing.
    app.WriteProfileInt("Folders", "Count", -1);
    // The object still holds four entries from before, so this also shows that Load empties the
    // list first.
    data.Load();
    EXPECT_EQ(0, data.m_scripts.GetSize());
    EXPECT_EQ(0, data.m_nCount);
    data.Save();
    EXPECT_EQ(0, (int)app.GetProfileInt("Folders", "Count", -7));
    EXPECT_TRUE(SectionExists(0));
}

TEST_F(ProfileTest, AssignmentCopiesTheListNotTheSource)
{
    CDataObj a;
    a.m_scripts.Add(CSctipt("a.js", "<a>\n", "</a>\n", "/"));
    a.m_strFolder = "/f/";
    a.m_strExtensions = "htm";
    a.m_bIncludeSubfolders = 0;
    a.m_nCount = 1;
    CDataObj b;
    // The target starts with an entry of its own, which assignment must replace and not add to.
    b.m_scripts.Add(CSctipt("old.js", "", "", ""));
    b = a;
    ASSERT_EQ(1, b.m_scripts.GetSize());
    // Changing the copy's entry must not reach the source, so the two lists may not share
    // elements.
    b.m_scripts[0].m_strName = "changed.js";
    EXPECT_EQ(CString("a.js"), a.m_scripts[0].m_strName);
    EXPECT_EQ(CString("/f/"), b.m_strFolder);
    EXPECT_EQ(CString("htm"), b.m_strExtensions);
    EXPECT_EQ(0, b.m_bIncludeSubfolders);
    EXPECT_EQ(1, b.m_nCount);
}

} // namespace
