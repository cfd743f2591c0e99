// The recent-file list: bounded, most recent first, a file added again moves
// up; the menu shows each name with its number, "&" doubled, control
// characters replaced and the middle of a long path left out.
#include <gtest/gtest.h>

#include "RecentFileList.h"

namespace {

TEST(RecentFileListTest, AddKeepsTheMostRecentFirstWithinItsSize)
{
    CRecentFileList list(0, "Recent", "File%d", 3);
    for (const char* name : {"/a", "/b", "/c", "/d"})
        list.Add(name);
    EXPECT_EQ(list[0], "/d");
    EXPECT_EQ(list[1], "/c");
    EXPECT_EQ(list[2], "/b");
    list.Add("/b");
    EXPECT_EQ(list[0], "/b");
    EXPECT_EQ(list[1], "/d");
    EXPECT_EQ(list[2], "/c");
    list.Remove(1);
    EXPECT_EQ(list[1], "/c");
    EXPECT_EQ(list[2], "");
    list.Add("");
    EXPECT_EQ(list[0], "/b");
}

TEST(RecentFileListTest, DisplayNames)
{
    struct Row {
        const char* path;
        const char* shown;
    } rows[] = {
        {"/srv/site/mosaiker.ini", "/srv/site/mosaiker.ini"},
        {"/srv/R&D/mosaiker.ini", "/srv/R&&D/mosaiker.ini"},
        {"/srv/a\tb/mosaiker.ini", "/srv/a?b/mosaiker.ini"},
        {"/srv/someone/projects/clients/2026/the-long-site-name/www/mosaiker.ini",
         "/srv/.../the-long-site-name/www/mosaiker.ini"},
        {"/h/a-folder-name-longer-than-the-whole-line-may-be-by-itself-x/mosaiker.ini",
         "/h/.../mosaiker.ini"},
    };
    for (const Row& row : rows) {
        CRecentFileList list(0, "Recent", "File%d", 4, 48);
        list.Add(row.path);
        CString shown;
        ASSERT_TRUE(list.GetDisplayName(shown, 0));
        EXPECT_EQ(shown, row.shown) << row.path;
        EXPECT_FALSE(list.GetDisplayName(shown, 1));
    }
}

} // namespace
