// mosaiker-update: the console front end of the update run.
#include "ConsoleOut.h"
#include "Strings.h"
#include "UpdateApp.h"

int main(int argc, char** argv)
{
    // The string table first: the application object takes its name from it.
    ResRegisterStrings();
    CUpdateApp app;
    if (!app.InitInstance())
        return 1;
    int nStatus = app.Run(argc, argv);
    app.ExitInstance();
    // Last: the output is whole only once stdout is closed.
    return ConsoleFinish(nStatus);
}
