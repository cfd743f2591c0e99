/*
 * Prepares the site that the journal tests update and undo, and reads the results back. SetUp
 * points the data folder, main window and modal UI at members of the fixture, and TearDown lets go
 * of them before those members are destroyed. SnapshotTree flattens a folder into a map keyed by
 * relative path, so that two states compare with ==.
 */
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include "JournalTest.h"

const char* const kOld = "<s>\nold\n</s>\n";
const char* const kNew = "<s>\nnew\n</s>\n";

BEGIN_MESSAGE_MAP(CProgressWnd, CWnd)
ON_MESSAGE(WM_PROGRESS_START, OnStart)
ON_MESSAGE(WM_PROGRESS_STEP, OnStep)
ON_MESSAGE(WM_PROGRESS_END, OnEnd)
END_MESSAGE_MAP()

LRESULT CProgressWnd::OnStart(WPARAM w, LPARAM)
{
    messages.push_back(WM_PROGRESS_START);
    range = (int)w;
    return 0;
}

LRESULT CProgressWnd::Record(UINT m)
{
    messages.push_back(m);
    return 0;
}

namespace {
// rel is empty or ends in a slash, so names are joined without a separator. Folders get no entry
// of their own: an empty one does not show in the tree.
void Walk(const std::string& folder, const std::string& rel, JournalTree& tree)
{
    DIR* d = opendir((folder + rel).c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::string(e->d_name) != "." && std::string(e->d_name) != "..")
            names.push_back(e->d_name);
    closedir(d);
    for (const std::string& n : names) {
        struct stat st;
        std::string path = folder + rel + n;
        // lstat, so that a link is recorded as itself and a link to a folder is not walked.
        if (lstat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            Walk(folder, rel + n + "/", tree);
        } else if (S_ISLNK(st.st_mode)) {
            char target[512];
            // readlink writes no ending zero, so the string is built from len; a failure (-1)
            // gives an empty target.
            ssize_t len = readlink(path.c_str(), target, sizeof target);
            tree[rel + n] = {"-> " + std::string(target, (size_t)(len > 0 ? len : 0)), 0};
        } else {
            tree[rel + n] = {ReadFileBytes(path), (unsigned)(st.st_mode & 07777)};
        }
    }
}
} // namespace

JournalTree SnapshotTree(const std::string& folder)
{
    JournalTree tree;
    Walk(folder, "", tree);
    return tree;
}

void JournalTest::SetUp()
{
    AfxSetDataFolder(data.path().c_str());
    wnd.CreateHandle();
    wnd.m_pDoc = &doc;
    app.m_pMainWnd = &wnd;
    previousUI = AfxSetModalUI(&ui);
    // Must stay the same text as kNew, which the tests expect in updated pages.
    WriteFileBytes(dir / "s.js", "<s>\nnew\n</s>\n");
    obj.m_scripts.Add(CSctipt("s.js", "<s>\n", "</s>\n", dir.path().c_str()));
    obj.m_strExtensions = "html,htm";
    obj.m_strFolder = Site().c_str();
    obj.m_bIncludeSubfolders = 1;
    // The pages' blocks hold a stand-in text unlike the script.
    obj.m_nUnlikeRule = CDataObj::UNLIKE_REPLACE;
    // One batch for all the pages, so that a fault counted over the
    // batch hits the page it names.
    obj.m_nWorkers = 1;
    mkdir(Site().c_str(), 0755);
}

void JournalTest::TearDown()
{
    // Runs after a failed ASSERT too, so that no injected fault reaches the next test.
    AfxClearFaults();
    AfxSetModalUI(previousUI);
    app.m_pMainWnd = nullptr;
    AfxSetDataFolder(nullptr);
}

void JournalTest::Page(const std::string& rel, const std::string& text, unsigned mode)
{
    // For "x/y/a.html" this makes "x", then "x/y"; a folder already there just makes mkdir fail.
    for (size_t p = rel.find('/'); p != std::string::npos; p = rel.find('/', p + 1))
        mkdir((Site() + rel.substr(0, p)).c_str(), 0755);
    WriteFileBytes(Site() + rel, text);
    // The umask does not apply to chmod, so the page gets exactly this mode.
    chmod((Site() + rel).c_str(), mode);
}

std::vector<std::string> JournalTest::Outcomes(const std::vector<CUndoPage>& pages) const
{
    std::vector<std::string> out;
    for (const CUndoPage& p : pages) {
        std::string path = (LPCTSTR)p.m_strPath;
        // A page outside the site keeps its full path.
        if (path.compare(0, Site().size(), Site()) == 0)
            path = path.substr(Site().size());
        out.push_back(path + ": " + (LPCTSTR)p.m_strReason);
    }
    return out;
}

std::vector<std::string> JournalTest::Boxes() const
{
    std::vector<std::string> boxes;
    for (const CTestModalUI::Call& c : ui.calls)
        if (c.kind == "MessageBox")
            boxes.push_back(c.caption + "|" + c.text);
    return boxes;
}
