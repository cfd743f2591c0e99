// The floor of an update: the same file I/O and nothing else. Walks the tree,
// reads every matching page twice, reads each script once per block, writes
// each changed page to a new file and renames it over the page. Which pages
// have blocks it takes from the generator's list, so it spends no time
// looking for them. No sync, as the update did before it made its pages
// durable.
//
// With --durable N, the durable floor: the same I/O with the syncs the update
// makes. Each new page is an unnamed file in the page's folder (where the file
// system has them) whose writing to disk starts once it is complete; every N
// pages, each file is synced, named and renamed over its page, then each of
// their folders is synced once.
//
// With --threads T (T > 1), the parallel floor: the walk hands the pages to T
// threads, each doing the same plain work on its own pages (with --durable N,
// each committing its own N at a time, as the update's workers do).
//
// With --fair, the fair floor: the reads the update makes now, each page once
// and each script once a batch (of N pages, or 256 without --durable), the
// rest as above.
//
//   bench-floor --folder DIR --extensions LIST --manifest FILE [--durable N] [--threads T] [--fair]
//               --script FILE...
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

const size_t kBufferSize = 64 * 1024;
thread_local char g_buf[kBufferSize];

struct Script {
    std::string path;
    std::string text; // as last read, to be written into the page
};

std::string g_root;
std::string g_extensions;
std::vector<Script> g_scriptList;                           // as given
thread_local std::vector<Script> g_scripts;                 // each thread's copy, its texts as it read them
std::unordered_map<std::string, std::vector<int>> g_blocks; // path under the root -> scripts of its blocks
std::atomic<long> g_pages{0}, g_changed{0};
size_t g_durable = 0; // pages per commit, of each thread; 0: no syncs
int g_threads = 1;
bool g_fair = false;
thread_local size_t g_sinceScripts = 0; // pages since the scripts were read, with --fair

// A new page, complete, waiting for its commit.
struct Waiting {
    int fd;
    std::string name; // empty while it has none
    std::string tmp, path, folder;
};
thread_local std::vector<Waiting> g_waiting;

// A page the walk found, for a thread of the parallel floor.
struct Page {
    std::string folder, path, rel;
    mode_t mode;
};
std::mutex g_lock;
std::condition_variable g_wake, g_room;
std::deque<Page> g_queue;
bool g_walked = false;
const size_t kQueued = 64; // pages waiting for a thread, at most

[[noreturn]] void Die(const std::string& what)
{
    std::fprintf(stderr, "bench-floor: %s: %s\n", what.c_str(), std::strerror(errno));
    std::exit(1);
}

void WriteAll(int fd, const char* p, size_t n, const std::string& path)
{
    while (n) {
        ssize_t w = write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR)
                continue;
            Die(path);
        }
        p += w;
        n -= (size_t)w;
    }
}

// Reads the file through the buffer; out >= 0 gets every byte read.
void ReadThrough(const std::string& path, int out, const std::string& outPath, std::string* keep = nullptr)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Die(path);
    if (keep)
        keep->clear();
    for (;;) {
        ssize_t n = read(fd, g_buf, kBufferSize);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            Die(path);
        }
        if (n == 0)
            break;
        if (out >= 0)
            WriteAll(out, g_buf, (size_t)n, outPath);
        if (keep)
            keep->append(g_buf, (size_t)n);
    }
    close(fd);
}

void SyncFd(int fd, const std::string& what)
{
    if (fsync(fd) != 0)
        Die(what);
}

void CommitWaiting()
{
    for (const Waiting& w : g_waiting)
        SyncFd(w.fd, w.tmp);
    std::vector<std::string> folders;
    for (Waiting& w : g_waiting) {
        if (w.name.empty()) {
            std::string proc = "/proc/self/fd/" + std::to_string(w.fd);
            if (linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, w.tmp.c_str(), AT_SYMLINK_FOLLOW) != 0)
                Die(w.tmp);
        }
        if (close(w.fd) != 0)
            Die(w.tmp);
        if (rename(w.tmp.c_str(), w.path.c_str()) != 0)
            Die(w.path);
        bool seen = false;
        for (const std::string& f : folders)
            seen = seen || f == w.folder;
        if (!seen)
            folders.push_back(w.folder);
    }
    for (const std::string& f : folders) {
        int fd = open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd < 0)
            Die(f);
        SyncFd(fd, f);
        close(fd);
    }
    g_waiting.clear();
}

// The new file of a page: unnamed for the durable floor where it can be.
int NewFile(const std::string& folder, const std::string& tmp, std::string& name)
{
    name = tmp;
#ifdef O_TMPFILE
    if (g_durable) {
        int fd = open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        if (fd >= 0) {
            name.clear();
            return fd;
        }
    }
#endif
    return open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
}

void UpdatePage(const std::string& folder, const std::string& path, const std::string& rel, mode_t mode)
{
    if (g_scripts.empty())
        g_scripts = g_scriptList;
    ++g_pages;
    auto it = g_blocks.find(rel);
    if (g_fair) {
        // Each page once, and the scripts once a batch.
        const size_t nBatch = g_durable ? g_durable : 256;
        if (g_sinceScripts++ % nBatch == 0)
            for (Script& script : g_scripts)
                ReadThrough(script.path, -1, "", &script.text);
        if (it == g_blocks.end()) {
            ReadThrough(path, -1, "");
            return;
        }
    } else {
        ReadThrough(path, -1, "");
        if (it == g_blocks.end()) {
            ReadThrough(path, -1, "");
            return;
        }
        for (int k : it->second)
            ReadThrough(g_scripts[(size_t)k].path, -1, "", &g_scripts[(size_t)k].text);
    }

    std::string tmp = path.substr(0, path.rfind('.') + 1) + "tmp", name;
    int out = NewFile(folder, tmp, name);
    if (out < 0)
        Die(tmp);
    ReadThrough(path, out, tmp);
    for (int k : it->second)
        WriteAll(out, g_scripts[(size_t)k].text.data(), g_scripts[(size_t)k].text.size(), tmp);
    ++g_changed;
    if (g_durable) {
        if (fchmod(out, mode & 07777) != 0)
            Die(tmp);
#ifdef SYNC_FILE_RANGE_WRITE
        sync_file_range(out, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
        g_waiting.push_back(Waiting{out, name, tmp, path, folder.substr(0, folder.size() - 1)});
        if (g_waiting.size() >= g_durable)
            CommitWaiting();
        return;
    }
    if (fchmod(out, mode & 07777) != 0 || close(out) != 0)
        Die(tmp);
    if (rename(tmp.c_str(), path.c_str()) != 0)
        Die(path);
}

// Matches as the update does: the text after the last "." found in the list.
bool Matches(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    return dot && std::strstr(g_extensions.c_str(), dot + 1);
}

// On one thread the walk does the work itself.
void HandOut(const std::string& folder, const std::string& path, const std::string& rel, mode_t mode)
{
    if (g_threads <= 1) {
        UpdatePage(folder, path, rel, mode);
        return;
    }
    std::unique_lock<std::mutex> lock(g_lock);
    g_room.wait(lock, [] { return g_queue.size() < kQueued; });
    g_queue.push_back(Page{folder, path, rel, mode});
    g_wake.notify_one();
}

void Work()
{
    for (;;) {
        Page page;
        {
            std::unique_lock<std::mutex> lock(g_lock);
            g_wake.wait(lock, [] { return !g_queue.empty() || g_walked; });
            if (g_queue.empty())
                break;
            page = std::move(g_queue.front());
            g_queue.pop_front();
            g_room.notify_one();
        }
        UpdatePage(page.folder, page.path, page.rel, page.mode);
    }
    CommitWaiting();
}

// Lists the folder first, then works through it, so the files it makes and
// renames meanwhile never show up in the listing.
void Walk(const std::string& folder, const std::string& rel)
{
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        Die(folder);
    std::vector<std::string> names;
    while (struct dirent* e = readdir(dir)) {
        const char* name = e->d_name;
        if (!(name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0))))
            names.push_back(name);
    }
    closedir(dir);
    std::vector<std::string> subfolders;
    for (const std::string& name : names) {
        std::string path = folder + name;
        struct stat st;
        if (stat(path.c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode))
            subfolders.push_back(name);
        else if (S_ISREG(st.st_mode) && Matches(name.c_str()))
            HandOut(folder, path, rel + name, st.st_mode);
    }
    for (const std::string& sub : subfolders)
        Walk(folder + sub + "/", rel + sub + "/");
}

void LoadManifest(const std::string& path)
{
    std::string text;
    ReadThrough(path, -1, "", &text);
    size_t at = 0;
    while (at < text.size()) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            nl = text.size();
        std::string line = text.substr(at, nl - at);
        at = nl + 1;
        size_t tab = line.find('\t');
        if (tab == std::string::npos)
            continue;
        std::vector<int>& blocks = g_blocks[line.substr(0, tab)];
        const char* p = line.c_str() + tab + 1;
        char* end = nullptr;
        for (long k = std::strtol(p, &end, 10); end != p; k = std::strtol(p, &end, 10)) {
            if (k < 0 || (size_t)k >= g_scriptList.size()) {
                std::fprintf(stderr, "bench-floor: script %ld of %s not given\n", k, line.c_str());
                std::exit(2);
            }
            blocks.push_back((int)k);
            p = end;
        }
    }
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: bench-floor --folder DIR --extensions LIST --manifest FILE [--durable N] "
                         "[--threads T] [--fair] --script FILE...\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string manifest;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--fair") {
            g_fair = true;
            continue;
        }
        if (i + 1 >= argc)
            Usage();
        if (a == "--folder")
            g_root = argv[++i];
        else if (a == "--extensions")
            g_extensions = argv[++i];
        else if (a == "--manifest")
            manifest = argv[++i];
        else if (a == "--durable")
            g_durable = (size_t)std::strtoul(argv[++i], nullptr, 10);
        else if (a == "--threads")
            g_threads = std::atoi(argv[++i]);
        else if (a == "--script")
            g_scriptList.push_back(Script{argv[++i], {}});
        else
            Usage();
    }
    if (g_root.empty() || g_extensions.empty() || manifest.empty() || g_scriptList.empty() || g_threads < 1)
        Usage();
    if (g_root.back() != '/')
        g_root += '/';
    LoadManifest(manifest);
    std::vector<std::thread> threads;
    for (int t = 0; g_threads > 1 && t < g_threads; ++t)
        threads.emplace_back(Work);
    Walk(g_root, "");
    {
        std::lock_guard<std::mutex> lock(g_lock);
        g_walked = true;
    }
    g_wake.notify_all();
    for (std::thread& t : threads)
        t.join();
    CommitWaiting();
    if (std::getenv("BENCH_FLOOR_VERBOSE"))
        std::fprintf(stderr, "bench-floor: %ld pages, %ld rewritten\n", g_pages.load(), g_changed.load());
    return 0;
}
