// The descriptors under the text streams, as the C runtime's low-level I/O
// (io.h: _open, _read, _write, _lseeki64, _close) has them. For the layer
// only: TextStream.cpp builds the portable streams on them, and
// TextStream_posix.cpp is their POSIX half. Each call sets the last error
// when it fails.
#pragma once

#include <cstddef>

struct CRTFILE;

// Opens path as crt_fopen's modes say: for reading (without blocking, and
// only a regular file), for writing (an existing file emptied unless it is
// read-only), or, with bExclusive, a new file of its owner only. The
// descriptor, or -1.
int crt_open(const char* path, bool bWrite, bool bExclusive);
// Reads at most size bytes: their number, 0 at the end of the file, -1.
long long crt_read(int fd, char* buf, size_t size);
// Writes all len bytes: 0, or -1.
int crt_write(int fd, const char* data, size_t len);
// Moves to the start of the file: 0, or -1.
int crt_seekstart(int fd);
// Releases the descriptor whatever happens: 0, or -1 when the system
// reported a failure.
int crt_close(int fd);

// Like _fileno: the descriptor a stream reads or writes.
int crt_fileno(CRTFILE* f);
