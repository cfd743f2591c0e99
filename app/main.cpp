// The window program: its own options first, then the platform's start-up
// runs the application object.
#include <cstdio>

#include "CommandLine.h"
#include "MosaikerApp.h"

int main(int argc, char* argv[])
{
    // The application object is built before main, as the platform expects.
    if (AfxGetApp() != &theApp)
        return 1;
    // --help and --version need no screen: they are answered before Qt starts one.
    int nStatus = HandleCommandLine(argc, argv, stdout, stderr);
    if (nStatus != kStartWindow)
        return nStatus;
    // One line that says what to do, in place of Qt's advice to reinstall.
    AfxSetNoDisplayMessage(
        "mosaiker: cannot open a window: no display could be reached. Run mosaiker-update "
        "to update from the console, or mosaiker -platform offscreen to run without a screen.");
    return AfxWinMain(argc, argv);
}
