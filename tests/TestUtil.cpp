/*
 * Gives tests scratch folders and comparable pictures of what a folder tree holds. TempDir makes a
 * unique folder and clears it through RemoveTree; Snapshot fills a TreeState through the recursive
 * Walk, and TreeBytes reduces that to contents alone. Paths are joined by plain concatenation, so
 * the folder given to Snapshot, TreeBytes or CorpusCopies must end in a separator.
 */
#include "TestUtil.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

#include <gtest/gtest.h>

namespace {
void RemoveTree(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a symbolic link to a folder is itself unlinked and its
    // target stays.
    if (lstat(path.c_str(), &st) != 0)
        return;
    if (S_ISDIR(st.st_mode)) {
        // A folder left without owner permissions could not be listed or emptied, and rmdir would
        // then fail on it.
        chmod(path.c_str(), 0700);
        if (DIR* d = opendir(path.c_str())) {
            while (dirent* e = readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..")
                    RemoveTree(path + "/" + n);
            }
            closedir(d);
        }
        rmdir(path.c_str());
    } else {
        unlink(path.c_str());
    }
}
} // namespace

TempDir::TempDir()
{
    std::string tmpl = ::testing::TempDir() + "mosaiker-XXXXXX";
    // mkdtemp overwrites the X's in place, so it needs a writable, NUL-terminated copy.
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back(0);
    if (!mkdtemp(buf.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = std::string(buf.data()) + "/";
}

TempDir::~TempDir()
{
    RemoveTree(m_path.substr(0, m_path.size() - 1));
}

std::string ReadFileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteFileBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool PathExists(const std::string& path)
{
    struct stat st;
    return lstat(path.c_str(), &st) == 0;
}

std::string ListFolder(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..")
                names.push_back(n);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    std::string out;
    for (auto& n : names)
        out += (out.empty() ? "" : " ") + n;
    return out;
}

namespace {
// rel is empty at the top and otherwise ends in a slash, which gives keys like "a/b.txt". Folders
// get no entry of their own, so an empty or unreadable one leaves no trace in state.
void Walk(const std::string& folder, const std::string& rel, TreeState& state)
{
    DIR* d = opendir((folder + rel).c_str());
    if (!d)
        return;
    std::vector<std::string> names;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n != "." && n != "..")
            names.push_back(n);
    }
    closedir(d);
    for (const std::string& n : names) {
        std::string r = rel + n;
        struct stat st;
        if (lstat((folder + r).c_str(), &st) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            Walk(folder, r + "/", state);
            continue;
        }
        FileState& f = state[r];
        // For a symbolic link the bytes come from its target, while mode and time are the link's
        // own.
        f.bytes = ReadFileBytes(folder + r);
        f.mode = st.st_mode & 07777;
        f.mtimeNs = (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec;
    }
}
} // namespace

// GoogleTest picks this overload to show a FileState in a failed comparison; the mode is in octal,
// so 420 reads 644.
void PrintTo(const FileState& state, std::ostream* os)
{
    *os << ::testing::PrintToString(state.bytes) << " mode " << std::oct << state.mode << std::dec
        << " mtime " << state.mtimeNs;
}

TreeState Snapshot(const std::string& folder)
{
    TreeState state;
    Walk(folder, "", state);
    return state;
}

std::map<std::string, std::string> TreeBytes(const std::string& folder)
{
    std::map<std::string, std::string> bytes;
    for (auto& kv : Snapshot(folder))
        bytes[kv.first] = kv.second.bytes;
    return bytes;
}

std::vector<CorpusCopy> CorpusCopies(const std::string& corpus)
{
    std::vector<CorpusCopy> rows;
    std::ifstream tsv(corpus + "BLOCKS.tsv");
    std::string line;
    std::getline(tsv, line);
    while (std::getline(tsv, line)) {
        std::istringstream row(line);
        CorpusCopy copy;
        std::string begin, end;
        std::getline(row, copy.page, '\t');
        std::getline(row, copy.script, '\t');
        std::getline(row, begin, '\t');
        std::getline(row, end, '\t');
        // stoi throws on an empty or non-numeric field, so a blank line or a row short of columns
        // raises an exception instead of being skipped.
        copy.begin = std::stoi(begin);
        copy.end = std::stoi(end);
        rows.push_back(copy);
    }
    return rows;
}
