// C runtime text streams with the Windows text-mode rules on every platform:
// a CR LF pair reads as "\n" and every "\n" written becomes CR LF; a lone CR
// stays a CR and Ctrl+Z is ordinary data; a stream position is the byte
// offset in the file. A binary stream ("rb") reads the bytes as they are.
// Every call sets the last error (GetLastError) on failure.
#pragma once

#include <cstddef>
#include <cstdint>

#include "Types.h"

struct CRTFILE;
typedef int64_t crt_fpos_t;

// Like fopen with "rt" (read text), "rb" (read bytes) or "wt" (create or
// empty, then write); "wxt" creates a new file, readable and writable by its
// owner only, and fails if the name exists. A file opened for reading is
// opened without blocking and must be a regular file (else null with
// ERROR_ACCESS_DENIED), so a FIFO can never hang a run. Null on failure.
CRTFILE* crt_fopen(const char* path, const char* mode);
// Like _fdopen with "wt": a text stream that writes to the open descriptor fd
// and closes it with the stream; with "wb" the bytes go as they are, for a
// writer that applies the text-mode rule itself or keeps a text as it was.
// "rt" and "rb" read a descriptor opened for reading. Null (fd still open)
// on failure.
CRTFILE* crt_fdopen(int fd, const char* mode);

// Like fgets: reads the rest of the current line, up to and including its
// "\n", but at most size - 1 bytes, and terminates it. *pLen (when given)
// receives the number of bytes read, so a NUL byte in the line is data.
// Null at the end of the file or on an error.
char* crt_fgets(char* buf, int size, CRTFILE* f, size_t* pLen = nullptr);
// Like fread of size bytes: as many as there are, read as crt_fgets reads
// them (in a text stream, CR LF as "\n"). 0 at the end or on an error.
size_t crt_fread(char* buf, size_t size, CRTFILE* f);

// Like fputs / fwrite: every byte written, "\n" as CR LF or as the stream's
// line end says (in a "wb" stream as it is). 0 (fputs) or len (fwrite) on
// success, EOF / a short count on failure.
int crt_fputs(const char* s, CRTFILE* f);
size_t crt_fwrite(const char* s, size_t len, CRTFILE* f);

// How a text stream writes a line break: CR LF, the text-mode rule, or LF
// for a file that keeps LF line ends.
enum AfxLineEnd { AFX_LINE_END_CRLF, AFX_LINE_END_LF };

// The one home of the text-mode rule for writing: the bytes that text
// s[0, len) becomes in a file, put into out[0, size) as far as they fit
// (a "\n" only with room for its line end). *pUsed receives the bytes of out
// used; returns the bytes of s taken, at least one when size >= 2. With
// AFX_LINE_END_LF a "\n" stays LF, except after a CR of the text (chBefore
// is the byte of the text before s, 0 at its start): a CR LF pair in the
// file would read back as a line break alone, so that one is CR LF and the
// CR stays.
size_t AfxTextToFileBytes(const char* s, size_t len, char* out, size_t size, size_t* pUsed,
                          AfxLineEnd lineEnd = AFX_LINE_END_CRLF, char chBefore = 0);
// How a stream opened for writing writes "\n" from now on (like _setmode,
// for line ends only). 0 on success, -1 for a stream that does not write.
int crt_setlineend(CRTFILE* f, AfxLineEnd lineEnd);

// Like fgetpos: the byte offset of the next byte to read. 0 on success.
int crt_fgetpos(CRTFILE* f, crt_fpos_t* pPos);
// Like ferror: nonzero once a read or write of the stream failed (so a null
// from crt_fgets can be told from the end of the file); crt_rewind clears it.
int crt_ferror(CRTFILE* f);
// Like rewind. A read stream that holds the whole file in its buffer (a file
// of less than 64 KB) reads it from there again, without a system call.
void crt_rewind(CRTFILE* f);
// 0 on success, EOF when pending data could not be written or the close failed.
int crt_fflush(CRTFILE* f);
int crt_fclose(CRTFILE* f);
// Flushes every stream still open; the number of open streams.
int crt_flushall();

// Like remove and rename; rename replaces an existing target in one step.
// 0 on success, -1 on failure.
int crt_remove(const char* path);
int crt_rename(const char* oldPath, const char* newPath);

// If path is a symbolic link, the path of the file it finally leads to (the
// real path), else path unchanged; its length, or 0 on failure with the last
// error set (ERROR_FILENAME_EXCED_RANGE when it would not fit in size).
// pbReadOnly (may be null) is told, from the same look-up, whether that file
// is a regular file with FILE_ATTRIBUTE_READONLY.
DWORD AfxResolveLink(const char* path, char* buf, DWORD size, BOOL* pbReadOnly = nullptr);
