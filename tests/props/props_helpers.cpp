/*
 * Entry point: AfxGuiTestMain receives the command line and supplies the exit code.
 */
#include "platform/gui/GuiTest.h"

int main(int argc, char** argv)
{
    return AfxGuiTestMain(argc, argv);
}
