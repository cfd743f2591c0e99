// Helpers shared by the tests: temporary folders and whole-file reads and writes.
#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

// A new empty folder under the test temp dir, with a trailing separator;
// removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + name; }

private:
    std::string m_path;
};

std::string ReadFileBytes(const std::string& path);
void WriteFileBytes(const std::string& path, const std::string& bytes);
bool PathExists(const std::string& path);
// Names in a folder, sorted, without "." and "..".
std::string ListFolder(const std::string& folder);

// What a folder tree holds: every file's bytes, mode and modification time.
struct FileState {
    std::string bytes;
    unsigned mode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileState& o) const
    {
        return bytes == o.bytes && mode == o.mode && mtimeNs == o.mtimeNs;
    }
};
void PrintTo(const FileState& state, std::ostream* os);
typedef std::map<std::string, FileState> TreeState;
TreeState Snapshot(const std::string& folder);
// The bytes of every file, by path relative to the folder.
std::map<std::string, std::string> TreeBytes(const std::string& folder);

// The copies of scripts a corpus lists in its BLOCKS.tsv (corpus: its folder,
// with a trailing separator): page, script, first and last line.
struct CorpusCopy {
    std::string page, script;
    int begin = 0, end = 0;
};
std::vector<CorpusCopy> CorpusCopies(const std::string& corpus);
