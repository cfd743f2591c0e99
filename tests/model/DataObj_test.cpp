// The script entry and the settings object: values, copies and the profile form.
#include <gtest/gtest.h>

#include "DataObj.h"
#include "Profile.h"
#include "TestUtil.h"

namespace {

const char* kBase = "Software\\Local AppWizard-Generated Applications\\Mosaiker";

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        AfxSetProfileFolder(dir.path().c_str());
        app.SetRegistryKey("Local AppWizard-Generated Applications");
    }
    void TearDown() override { AfxSetProfileFolder(nullptr); }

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
    assigned = assigned;
    EXPECT_EQ(CString("/web/js/"), assigned.m_strPath);

    CSctipt noFolder("menu.js", "<a>\n", "</a>\n", "");
    EXPECT_EQ(CString("menu.js"), noFolder.m_strPath + noFolder.m_strName);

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
    EXPECT_EQ(1, data.Load());
    EXPECT_EQ(CString("html,htm,asp"), data.m_strExtensions);
    EXPECT_EQ(CString(""), data.m_strFolder);
    EXPECT_EQ(1, data.m_bIncludeSubfolders);
    EXPECT_EQ(0, data.m_nCount);
    EXPECT_EQ(0, data.m_scripts.GetSize());
}

TEST_F(ProfileTest, SaveAndLoadRoundTripByteForByte)
{
    CDataObj data;
    data.Load();
    data.m_strFolder = "/srv/w\xc3\xa9"
                       "b/";
    data.m_strExtensions = "html,htm";
    data.m_bIncludeSubfolders = 0;
    data.m_scripts.Add(CSctipt("a.js", "<script type=\"x\">\n", "</script>\n", "/js/"));
    data.m_scripts.Add(CSctipt("b\xff.vbs", "<SCRIPT = ; #\n", "</SCRIPT>", ""));
    EXPECT_EQ(1, data.Save());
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
        for (int i = 0; i < 6; ++i) {
            CString key;
            key.Format("%s\\%d", kBase, i);
            RegDeleteKey(HKEY_CURRENT_USER, key);
        }
        StoreEntries(row.stored);
        CDataObj data;
        data.Load();
        while (data.m_scripts.GetSize() > row.kept)
            data.m_scripts.RemoveAt(0);
        while (data.m_scripts.GetSize() < row.kept)
            data.m_scripts.Add(CSctipt("n.js", "<n>\n", "</n>\n", "/"));
        data.Save();
        EXPECT_EQ(row.kept, (int)app.GetProfileInt("Folders", "Count", -7));
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(i < std::max(row.kept, 0), SectionExists(i)) << "section " << i;
    }
}

TEST_F(ProfileTest, CountDecidesHowManyEntriesLoad)
{
    StoreEntries(1);
    app.WriteProfileInt("Folders", "Count", 2);
    CDataObj data;
    data.Load();
    ASSERT_EQ(2, data.m_scripts.GetSize());
    EXPECT_EQ(CString("s0.js"), data.m_scripts[0].m_strName);
    EXPECT_EQ(CString(""), data.m_scripts[1].m_strName);
    EXPECT_EQ(CString(""), data.m_scripts[1].m_strBeginMark);

    app.WriteProfileInt("Folders", "Count", -1);
    data.Load();
    EXPECT_EQ(0, data.m_scripts.GetSize());
    EXPECT_EQ(-1, data.m_nCount);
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
    b.m_scripts.Add(CSctipt("old.js", "", "", ""));
    b = a;
    ASSERT_EQ(1, b.m_scripts.GetSize());
    b.m_scripts[0].m_strName = "changed.js";
    EXPECT_EQ(CString("a.js"), a.m_scripts[0].m_strName);
    EXPECT_EQ(CString("/f/"), b.m_strFolder);
    EXPECT_EQ(CString("htm"), b.m_strExtensions);
    EXPECT_EQ(0, b.m_bIncludeSubfolders);
    EXPECT_EQ(1, b.m_nCount);
}

} // namespace
