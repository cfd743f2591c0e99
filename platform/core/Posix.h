// What the POSIX halves of the layer share.
#pragma once

#include <sys/stat.h>

// Read-only as FILE_ATTRIBUTE_READONLY has it: the owner write bit is clear,
// or the process may not write the file. The owner of a file whose owner
// write bit is set may write it, so only other users' files are asked about.
bool AfxIsReadOnlyFile(const char* path, const struct stat& st);
// The same of the entry name of the open folder dirfd.
bool AfxIsReadOnlyAt(int dirfd, const char* name, const struct stat& st);

struct AFX_FILE_STATE;
// What a stat result tells of a file, as a save compares it.
void AfxFileStateOf(const struct stat& st, AFX_FILE_STATE* pState);

// openat for reading, without a change of the file's access time where the
// process may ask that (it owns the file): a page or script read is not one
// used, and its inode is then not written at all.
int AfxOpenForReadingAt(int dirfd, const char* name, int flags);
