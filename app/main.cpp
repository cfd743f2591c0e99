// The window program: the platform's start-up runs the application object.
#include "MosaikerApp.h"

int main(int argc, char* argv[])
{
    // The application object is built before main, as the platform expects.
    if (AfxGetApp() != &theApp)
        return 1;
    return AfxWinMain(argc, argv);
}
