// What mosaiker-update writes on stdout and stderr, every write checked: a
// report or a diff cut short by a full disk or a closed pipe is an error of
// the run, never a success.
#pragma once

#include <cstddef>
#include <cstdio>

// Like fwrite, fprintf and fflush on stdout or stderr. The first failure of
// each stream is kept with the system's reason; a stream that failed is
// written no more.
void ConsoleWrite(FILE* pStream, const char* data, size_t len);
void ConsolePrint(FILE* pStream, const char* format, ...) __attribute__((format(printf, 2, 3)));
void ConsoleFlush(FILE* pStream);
// A write or flush of the stream has failed.
bool ConsoleFailed(FILE* pStream);

// The end of the program's output: stdout flushed and closed, stderr
// flushed. The status to exit with: nStatus when every byte went out, else 1,
// stdout's failure named on stderr as "mosaiker-update: ..." (a failure of
// stderr itself can only be told by the status).
int ConsoleFinish(int nStatus);
