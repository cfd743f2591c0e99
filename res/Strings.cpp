#include "Strings.h"

#include "Afx.h"
#include "resource.h"

namespace {
// Each string is an entry of its own id.
const AFX_RESOURCE g_strings[] = {
    {RT_STRING, IDR_MAINFRAME, "Mosaiker\n\nMosaik\n\n\nMosaiker.Document\nMosaik Document"},
    {RT_STRING, AFX_IDS_APP_TITLE, "Mosaiker"},
    {RT_STRING, AFX_IDS_IDLEMESSAGE, "Ready"},
    {RT_STRING, IDS_PROPERTIES_CAPTION, "Mosaiker properties"},
    {RT_STRING, ID_PROPERTIES, "Edit properties\nProperties"},
    {RT_STRING, ID_SCRIPT_ADD, "Add new script file\nAdd"},
    {RT_STRING, ID_SCRIPT_REPLACE, "Replace old script file to new file\nReplace"},
    {RT_STRING, ID_SCRIPT_DELETE, "Delete script file\nDelete"},
    {RT_STRING, ID_UPDATE, "Update all files\nUpdate"},
    {RT_STRING, ID_FILE_NEW, "Create a new document\nNew"},
    {RT_STRING, ID_FILE_OPEN, "Open an existing document\nOpen"},
    {RT_STRING, ID_FILE_CLOSE, "Close the active document\nClose"},
    {RT_STRING, ID_FILE_SAVE, "Save the active document\nSave"},
    {RT_STRING, ID_FILE_SAVE_AS, "Save the active document with a new name\nSave As"},
    {RT_STRING, ID_FILE_MRU_FILE1, "Open this document"},
    {RT_STRING, ID_EDIT_CLEAR, "Erase the selection\nErase"},
    {RT_STRING, ID_EDIT_CLEAR_ALL, "Erase everything\nErase All"},
    {RT_STRING, ID_EDIT_COPY, "Copy the selection and put it on the Clipboard\nCopy"},
    {RT_STRING, ID_EDIT_CUT, "Cut the selection and put it on the Clipboard\nCut"},
    {RT_STRING, ID_EDIT_FIND, "Find the specified text\nFind"},
    {RT_STRING, ID_EDIT_PASTE, "Insert Clipboard contents\nPaste"},
    {RT_STRING, ID_EDIT_REPEAT, "Repeat the last action\nRepeat"},
    {RT_STRING, ID_EDIT_REPLACE, "Replace specific text with different text\nReplace"},
    {RT_STRING, ID_EDIT_SELECT_ALL, "Select the entire document\nSelect All"},
    {RT_STRING, ID_EDIT_UNDO, "Undo the last action\nUndo"},
    {RT_STRING, ID_EDIT_REDO, "Redo the previously undone action\nRedo"},
    {RT_STRING, ID_WINDOW_SPLIT, "Split the active window into panes\nSplit"},
    {RT_STRING, ID_APP_ABOUT, "Display program information, version number and copyright\nAbout"},
    {RT_STRING, ID_APP_EXIT, "Quit the application\nExit"},
    {RT_STRING, ID_NEXT_PANE, "Switch to the next window pane\nNext Pane"},
    {RT_STRING, ID_PREV_PANE, "Switch back to the previous window pane\nPrevious Pane"},
    {RT_STRING, ID_VIEW_TOOLBAR, "Show or hide the toolbar\nToggle ToolBar"},
    {RT_STRING, ID_VIEW_STATUS_BAR, "Show or hide the status bar\nToggle StatusBar"},
    {RT_STRING, ID_INDICATOR_EXT, "EXT"},
    {RT_STRING, ID_INDICATOR_CAPS, "CAP"},
    {RT_STRING, ID_INDICATOR_NUM, "NUM"},
    {RT_STRING, ID_INDICATOR_SCRL, "SCRL"},
    {RT_STRING, ID_INDICATOR_OVR, "OVR"},
    {RT_STRING, ID_INDICATOR_REC, "REC"},
    {RT_STRING, AFX_IDS_SCSIZE, "Change the window size"},
    {RT_STRING, AFX_IDS_SCMOVE, "Change the window position"},
    {RT_STRING, AFX_IDS_SCMINIMIZE, "Reduce the window to an icon"},
    {RT_STRING, AFX_IDS_SCMAXIMIZE, "Enlarge the window to full size"},
    {RT_STRING, AFX_IDS_SCNEXTWINDOW, "Switch to the next document window"},
    {RT_STRING, AFX_IDS_SCPREVWINDOW, "Switch to the previous document window"},
    {RT_STRING, AFX_IDS_SCCLOSE, "Close the active window and prompts to save the documents"},
    {RT_STRING, AFX_IDS_SCRESTORE, "Restore the window to normal size"},
    {RT_STRING, AFX_IDS_SCTASKLIST, "Activate Task List"},
};
} // namespace

void ResRegisterStrings()
{
    AfxRegisterResources(g_strings, (int)(sizeof(g_strings) / sizeof(g_strings[0])));
}
