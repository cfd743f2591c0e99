// Helpers shared by the tests: temporary folders and whole-file reads and writes.
#pragma once

#include <string>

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
