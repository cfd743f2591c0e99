// Small text files of the program's own beside the user's files (a site's
// settings and memory): written whole or not at all, and never through a
// link, so that a link planted where such a file stands cannot steer the
// write elsewhere.
#pragma once

#include <cstddef>
#include <string>

#include "String.h"
#include "Types.h"

enum TextFileWrite {
    TEXT_FILE_REPLACE, // the file is made, or replaced by the safe save (CSaveFile)
    TEXT_FILE_CREATE,  // the file is made; one that exists is left (ERROR_FILE_EXISTS)
};

// Writes bytes as the file at path. A new file is written under a
// temporary name in its folder, synced, then given its name by an
// exclusive link, so that it appears whole or not at all and an existing
// file of that name is never written over unless asked; an existing one is
// replaced through CSaveFile. A path that is a link is refused
// (ERROR_CANT_RESOLVE_FILENAME). FALSE with the last error on failure, the
// file as it was.
BOOL AfxWriteTextFile(const char* path, const char* data, size_t len, TextFileWrite how);

// Reads the whole file at path into text, at most nMaxBytes of it; a link
// is followed only with bFollowLink, and only a regular file is read.
// false with errno (ENOENT for a missing file, EFBIG for one too large,
// EISDIR for a folder or anything else, ELOOP for a link not followed).
bool AfxReadTextFile(const char* path, std::string& text, long long nMaxBytes, bool bFollowLink);

// Whether path names a link (not followed); FALSE when it does not exist.
BOOL AfxIsLink(const char* path);
