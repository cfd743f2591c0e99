#include "ConsoleOut.h"

#include <cerrno>
#include <cstdarg>

#include "Check.h"

namespace {
struct CStreamState {
    bool bFailed = false;
    int nErrno = 0;
};
CStreamState g_out, g_err;

CStreamState& StateOf(FILE* pStream)
{
    return pStream == stderr ? g_err : g_out;
}

// The reason of the first failure stays: later ones follow from it.
void Note(FILE* pStream, int nErrno)
{
    CStreamState& state = StateOf(pStream);
    if (state.bFailed)
        return;
    state.bFailed = true;
    state.nErrno = nErrno ? nErrno : EIO;
}
} // namespace

void ConsoleWrite(FILE* pStream, const char* data, size_t len)
{
    if (StateOf(pStream).bFailed || len == 0)
        return;
    errno = 0;
    if (std::fwrite(data, 1, len, pStream) != len || std::ferror(pStream))
        Note(pStream, errno);
}

void ConsolePrint(FILE* pStream, const char* format, ...)
{
    if (StateOf(pStream).bFailed)
        return;
    va_list args;
    va_start(args, format);
    errno = 0;
    const int n = std::vfprintf(pStream, format, args);
    va_end(args);
    if (n < 0 || std::ferror(pStream))
        Note(pStream, errno);
}

void ConsoleFlush(FILE* pStream)
{
    if (StateOf(pStream).bFailed)
        return;
    errno = 0;
    if (std::fflush(pStream) != 0 || std::ferror(pStream))
        Note(pStream, errno);
}

bool ConsoleFailed(FILE* pStream)
{
    return StateOf(pStream).bFailed;
}

int ConsoleFinish(int nStatus)
{
    ConsoleFlush(stdout);
    // A file system may tell of a write that failed only when it is closed.
    errno = 0;
    if (std::fclose(stdout) != 0)
        Note(stdout, errno);
    // What others wrote on stderr (a box of the console's modal UI) counts too.
    if (std::ferror(stderr))
        Note(stderr, 0);
    if (g_out.bFailed) {
        ConsolePrint(stderr, "mosaiker-update: cannot write to standard output: %s\n",
                     (LPCTSTR)SystemText(AfxErrnoToWin32(g_out.nErrno)));
    }
    ConsoleFlush(stderr);
    return (g_out.bFailed || g_err.bFailed) && nStatus == 0 ? 1 : nStatus;
}
