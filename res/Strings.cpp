#include "Strings.h"

#include <QtGlobal>

#include "Afx.h"
#include "resource.h"

namespace {
// Each string is an entry of its own id. The texts are marked for lupdate
// (context "Strings"); AfxLoadString gives them in the user's language.
const AFX_RESOURCE g_strings[] = {
    //: Seven parts between line breaks: the window's title first, the document's name third, the document
    //: type's id and name last. Keep the line breaks and the id.
    {RT_STRING, IDR_MAINFRAME,
     QT_TRANSLATE_NOOP("Strings", "Mosaiker\n\nMosaik\n\n\nMosaiker.Document\nMosaik Document")},
    {RT_STRING, AFX_IDS_APP_TITLE, QT_TRANSLATE_NOOP("Strings", "Mosaiker")},
    {RT_STRING, AFX_IDS_IDLEMESSAGE, QT_TRANSLATE_NOOP("Strings", "Ready")},
    {RT_STRING, IDS_PROPERTIES_CAPTION, QT_TRANSLATE_NOOP("Strings", "Mosaiker properties")},
    {RT_STRING, ID_PROPERTIES, QT_TRANSLATE_NOOP("Strings", "Edit properties\nProperties")},
    {RT_STRING, ID_SCRIPT_ADD, QT_TRANSLATE_NOOP("Strings", "Add new script file\nAdd")},
    {RT_STRING, ID_SCRIPT_REPLACE,
     QT_TRANSLATE_NOOP("Strings", "Replace old script file to new file\nReplace")},
    {RT_STRING, ID_SCRIPT_DELETE, QT_TRANSLATE_NOOP("Strings", "Delete script file\nDelete")},
    {RT_STRING, ID_SCRIPT_MOVE_UP,
     QT_TRANSLATE_NOOP("Strings", "Move the script up: of two equally like scripts the upper wins\nMove Up")},
    {RT_STRING, ID_SCRIPT_MOVE_DOWN, QT_TRANSLATE_NOOP("Strings", "Move the script down\nMove Down")},
    {RT_STRING, ID_SCRIPT_UPDATE_ALL,
     QT_TRANSLATE_NOOP("Strings", "Read every script's marks again\nUpdate all")},
    {RT_STRING, ID_FILE_PRINT, QT_TRANSLATE_NOOP("Strings", "Print the report\nPrint")},
    {RT_STRING, ID_FILE_PRINT_PREVIEW,
     QT_TRANSLATE_NOOP("Strings", "Show the report's pages as they will be printed\nPrint Preview")},
    {RT_STRING, ID_UPDATE, QT_TRANSLATE_NOOP("Strings", "Update all files\nUpdate")},
    {RT_STRING, ID_PREVIEW, QT_TRANSLATE_NOOP("Strings", "Show what an update would change\nPreview")},
    {RT_STRING, ID_FIND_BLOCKS,
     QT_TRANSLATE_NOOP("Strings",
                       "List the blocks of lines the pages share, to make scripts of\nFind Shared Blocks")},
    {RT_STRING, ID_CANCEL_UPDATE,
     QT_TRANSLATE_NOOP("Strings", "Stop the update after the page being written\nCancel")},
    {RT_STRING, ID_FILE_NEW, QT_TRANSLATE_NOOP("Strings", "Create a new document\nNew")},
    {RT_STRING, ID_FILE_OPEN,
     QT_TRANSLATE_NOOP("Strings", "Open the settings of a site: its mosaiker.ini\nOpen Site")},
    {RT_STRING, ID_FILE_CLOSE,
     QT_TRANSLATE_NOOP("Strings", "Leave the site: back to the settings of your profile\nClose Site")},
    {RT_STRING, ID_FILE_SAVE, QT_TRANSLATE_NOOP("Strings", "Save the active document\nSave")},
    {RT_STRING, ID_FILE_SAVE_AS,
     QT_TRANSLATE_NOOP("Strings", "Save the active document with a new name\nSave As")},
    {RT_STRING, ID_FILE_MRU_FILE1, QT_TRANSLATE_NOOP("Strings", "Open this site")},
    {RT_STRING, ID_FILE_MRU_FILE1 + 1, QT_TRANSLATE_NOOP("Strings", "Open this site")},
    {RT_STRING, ID_FILE_MRU_FILE1 + 2, QT_TRANSLATE_NOOP("Strings", "Open this site")},
    {RT_STRING, ID_FILE_MRU_FILE1 + 3, QT_TRANSLATE_NOOP("Strings", "Open this site")},
    {RT_STRING, ID_EDIT_CLEAR, QT_TRANSLATE_NOOP("Strings", "Erase the selection\nErase")},
    {RT_STRING, ID_EDIT_CLEAR_ALL, QT_TRANSLATE_NOOP("Strings", "Erase everything\nErase All")},
    {RT_STRING, ID_EDIT_COPY,
     QT_TRANSLATE_NOOP("Strings", "Copy the selection and put it on the Clipboard\nCopy")},
    {RT_STRING, ID_EDIT_CUT,
     QT_TRANSLATE_NOOP("Strings", "Cut the selection and put it on the Clipboard\nCut")},
    {RT_STRING, ID_EDIT_FIND, QT_TRANSLATE_NOOP("Strings", "Find the specified text\nFind")},
    {RT_STRING, ID_EDIT_PASTE, QT_TRANSLATE_NOOP("Strings", "Insert Clipboard contents\nPaste")},
    {RT_STRING, ID_EDIT_REPEAT, QT_TRANSLATE_NOOP("Strings", "Repeat the last action\nRepeat")},
    {RT_STRING, ID_EDIT_REPLACE,
     QT_TRANSLATE_NOOP("Strings", "Replace specific text with different text\nReplace")},
    {RT_STRING, ID_EDIT_SELECT_ALL, QT_TRANSLATE_NOOP("Strings", "Select the entire document\nSelect All")},
    {RT_STRING, ID_EDIT_UNDO, QT_TRANSLATE_NOOP("Strings", "Undo the last action\nUndo")},
    {RT_STRING, ID_EDIT_REDO, QT_TRANSLATE_NOOP("Strings", "Redo the previously undone action\nRedo")},
    {RT_STRING, ID_WINDOW_SPLIT, QT_TRANSLATE_NOOP("Strings", "Split the active window into panes\nSplit")},
    {RT_STRING, ID_APP_ABOUT,
     QT_TRANSLATE_NOOP("Strings", "Display program information, version number and copyright\nAbout")},
    {RT_STRING, ID_APP_EXIT, QT_TRANSLATE_NOOP("Strings", "Quit the application\nExit")},
    {RT_STRING, ID_NEXT_PANE, QT_TRANSLATE_NOOP("Strings", "Switch to the next window pane\nNext Pane")},
    {RT_STRING, ID_PREV_PANE,
     QT_TRANSLATE_NOOP("Strings", "Switch back to the previous window pane\nPrevious Pane")},
    {RT_STRING, ID_VIEW_TOOLBAR, QT_TRANSLATE_NOOP("Strings", "Show or hide the toolbar\nToggle ToolBar")},
    {RT_STRING, ID_VIEW_STATUS_BAR,
     QT_TRANSLATE_NOOP("Strings", "Show or hide the status bar\nToggle StatusBar")},
    {RT_STRING, ID_INDICATOR_EXT, QT_TRANSLATE_NOOP("Strings", "EXT")},
    {RT_STRING, ID_INDICATOR_CAPS, QT_TRANSLATE_NOOP("Strings", "CAP")},
    {RT_STRING, ID_INDICATOR_NUM, QT_TRANSLATE_NOOP("Strings", "NUM")},
    {RT_STRING, ID_INDICATOR_SCRL, QT_TRANSLATE_NOOP("Strings", "SCRL")},
    {RT_STRING, ID_INDICATOR_OVR, QT_TRANSLATE_NOOP("Strings", "OVR")},
    {RT_STRING, ID_INDICATOR_REC, QT_TRANSLATE_NOOP("Strings", "REC")},
    {RT_STRING, AFX_IDS_SCSIZE, QT_TRANSLATE_NOOP("Strings", "Change the window size")},
    {RT_STRING, AFX_IDS_SCMOVE, QT_TRANSLATE_NOOP("Strings", "Change the window position")},
    {RT_STRING, AFX_IDS_SCMINIMIZE, QT_TRANSLATE_NOOP("Strings", "Reduce the window to an icon")},
    {RT_STRING, AFX_IDS_SCMAXIMIZE, QT_TRANSLATE_NOOP("Strings", "Enlarge the window to full size")},
    {RT_STRING, AFX_IDS_SCNEXTWINDOW, QT_TRANSLATE_NOOP("Strings", "Switch to the next document window")},
    {RT_STRING, AFX_IDS_SCPREVWINDOW, QT_TRANSLATE_NOOP("Strings", "Switch to the previous document window")},
    {RT_STRING, AFX_IDS_SCCLOSE,
     QT_TRANSLATE_NOOP("Strings", "Close the active window and prompts to save the documents")},
    {RT_STRING, AFX_IDS_SCRESTORE, QT_TRANSLATE_NOOP("Strings", "Restore the window to normal size")},
    {RT_STRING, AFX_IDS_SCTASKLIST, QT_TRANSLATE_NOOP("Strings", "Activate Task List")},

    // The Source and Scripts pages.
    //: Pairs of a name and its patterns, each followed by "|". %1 is the pattern list of the extensions.
    {RT_STRING, IDS_SOURCE_FILTER,
     QT_TRANSLATE_NOOP("Strings", "Source Files (%1)|%1|All Files (*.*)|*.*||")},
    //: Pairs of a name and its patterns, each followed by "|".
    {RT_STRING, IDS_SCRIPT_FILTER,
     QT_TRANSLATE_NOOP("Strings", "Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||")},
    {RT_STRING, IDS_COLUMN_FILE, QT_TRANSLATE_NOOP("Strings", "File")},
    {RT_STRING, IDS_COLUMN_BEGIN, QT_TRANSLATE_NOOP("Strings", "Begin")},
    {RT_STRING, IDS_COLUMN_END, QT_TRANSLATE_NOOP("Strings", "End")},
    {RT_STRING, IDS_COLUMN_PATH, QT_TRANSLATE_NOOP("Strings", "Path")},
    //: %1 is the script file's path.
    {RT_STRING, IDS_SCRIPT_NO_MARKS,
     QT_TRANSLATE_NOOP("Strings",
                       "%1 has no begin and end mark: its first and last lines that start with \"<\" "
                       "delimit the block.")},
    //: %1 is the script file's path, %2 the reason.
    {RT_STRING, IDS_SCRIPT_UNREADABLE, QT_TRANSLATE_NOOP("Strings", "%1 cannot be read: %2")},
    {RT_STRING, IDS_SCRIPT_IS_FOLDER, QT_TRANSLATE_NOOP("Strings", "it is a folder.")},
    {RT_STRING, IDS_SCRIPT_NOT_REGULAR, QT_TRANSLATE_NOOP("Strings", "it is not a regular file.")},
    //: %1 is the number of a system error that has no text.
    {RT_STRING, IDS_ERROR_CODE, QT_TRANSLATE_NOOP("Strings", "error %1.")},
    {RT_STRING, IDS_MISSING_SCRIPTS,
     QT_TRANSLATE_NOOP("Strings",
                       "Found one or more not existing scripts file. Are your wish to delete all such "
                       "files from the list?")},
    {RT_STRING, IDS_CONFIRM_DELETE, QT_TRANSLATE_NOOP("Strings", "Confirm deleting files")},

    // The outcome of an update, and the preview. Each count is a text of its
    // own with its plural forms (%n); the status bar joins them with ", ".
    {RT_STRING, IDS_RUN_PAGES_UPDATED, QT_TRANSLATE_N_NOOP("Strings", "%n page(s) updated")},
    {RT_STRING, IDS_RUN_PAGES_FAILED, QT_TRANSLATE_N_NOOP("Strings", "%n failed")},
    {RT_STRING, IDS_RUN_WARNINGS, QT_TRANSLATE_N_NOOP("Strings", "%n warning(s)")},
    //: Blocks left as they were, being like none of their scripts.
    {RT_STRING, IDS_RUN_BLOCKS_UNLIKE, QT_TRANSLATE_N_NOOP("Strings", "%n block(s) left unlike")},
    //: %1 pages done; %n is how many the run had.
    {RT_STRING, IDS_RUN_CANCELLED, QT_TRANSLATE_N_NOOP("Strings", "Update cancelled after %1 of %n page(s)")},
    //: Followed by one line per page that failed: its path and why.
    {RT_STRING, IDS_RUN_FAILURES, QT_TRANSLATE_NOOP("Strings", "These pages could not be updated:")},
    //: %n is the number of failed pages not named above it.
    {RT_STRING, IDS_RUN_MORE_FAILURES, QT_TRANSLATE_N_NOOP("Strings", "and %n more")},
    {RT_STRING, IDS_PREVIEW_COLUMN_PAGE, QT_TRANSLATE_NOOP("Strings", "Page")},
    {RT_STRING, IDS_PREVIEW_COLUMN_REPLACED, QT_TRANSLATE_NOOP("Strings", "Blocks replaced")},
    {RT_STRING, IDS_PREVIEW_COLUMN_UNLIKE, QT_TRANSLATE_NOOP("Strings", "Unlike blocks")},
    {RT_STRING, IDS_PREVIEW_COLUMN_WARNINGS, QT_TRANSLATE_NOOP("Strings", "Warnings")},
    {RT_STRING, IDS_PREVIEW_COLUMN_RESULT, QT_TRANSLATE_NOOP("Strings", "Result")},
    {RT_STRING, IDS_PREVIEW_PAGES_CHANGE, QT_TRANSLATE_N_NOOP("Strings", "%n page(s) would change")},
    {RT_STRING, IDS_PREVIEW_BLOCKS_UNLIKE, QT_TRANSLATE_N_NOOP("Strings", "%n block(s) unlike their script")},
    {RT_STRING, IDS_PREVIEW_PAGES_FAIL, QT_TRANSLATE_N_NOOP("Strings", "%n page(s) would fail")},
    {RT_STRING, IDS_PREVIEW_CHANGE, QT_TRANSLATE_NOOP("Strings", "would change")},
    {RT_STRING, IDS_PREVIEW_UNCHANGED, QT_TRANSLATE_NOOP("Strings", "unchanged")},
    //: %1 is why the page would fail.
    {RT_STRING, IDS_PREVIEW_FAIL, QT_TRANSLATE_NOOP("Strings", "would fail: %1")},
    //: %1 the page, %2 the line, %3 the script the block is most like, %4 how like it is in percent;
    //: the block's lines follow.
    {RT_STRING, IDS_PREVIEW_UNLIKE,
     QT_TRANSLATE_NOOP("Strings", "%1:%2: block unlike %3 left unchanged (%4% alike):")},

    // Undo.
    //: %1 is when the update ran; %n how many pages it changed.
    {RT_STRING, IDS_UNDO_ASK,
     QT_TRANSLATE_N_NOOP("Strings",
                         "Undo the update of %1? %n page(s) will get back the text they had before it.")},
    //: The status bar after an Undo, first part.
    {RT_STRING, IDS_UNDO_RESTORED, QT_TRANSLATE_N_NOOP("Strings", "Undo: %n page(s) restored")},
    //: The status bar after an Undo, second part: pages edited since the update, left as they are.
    {RT_STRING, IDS_UNDO_LEFT, QT_TRANSLATE_N_NOOP("Strings", "%n left as they were")},
    //: %1 of the pages; %n is how many the update changed.
    {RT_STRING, IDS_UNDO_NOT_RESTORED,
     QT_TRANSLATE_N_NOOP("Strings", "%1 of the %n page(s) were not restored; the report says why.")},

    // Find Shared Blocks.
    {RT_STRING, IDS_BLOCKS_COLUMN_BLOCK, QT_TRANSLATE_NOOP("Strings", "Block")},
    {RT_STRING, IDS_BLOCKS_COLUMN_PAGES, QT_TRANSLATE_NOOP("Strings", "Pages")},
    {RT_STRING, IDS_BLOCKS_COLUMN_VERSIONS, QT_TRANSLATE_NOOP("Strings", "Versions")},
    {RT_STRING, IDS_BLOCKS_COLUMN_LINES, QT_TRANSLATE_NOOP("Strings", "Lines")},
    {RT_STRING, IDS_BLOCKS_COLUMN_SCRIPT, QT_TRANSLATE_NOOP("Strings", "Registered as")},
    {RT_STRING, IDS_BLOCKS_COLUMN_VERSION, QT_TRANSLATE_NOOP("Strings", "Version")},
    {RT_STRING, IDS_BLOCKS_COLUMN_LIKE, QT_TRANSLATE_NOOP("Strings", "Like")},
    {RT_STRING, IDS_BLOCKS_COLUMN_FOUND, QT_TRANSLATE_NOOP("Strings", "First found")},
    //: The summary above the list, first part.
    {RT_STRING, IDS_BLOCKS_FOUND, QT_TRANSLATE_N_NOOP("Strings", "%n shared block(s)")},
    //: The summary above the list, second part: the pages read.
    {RT_STRING, IDS_BLOCKS_IN_PAGES, QT_TRANSLATE_N_NOOP("Strings", "in %n page(s) read")},
    //: %1 is how many groups the scan keeps.
    {RT_STRING, IDS_BLOCKS_TRUNCATED,
     QT_TRANSLATE_NOOP("Strings", "(more blocks than the scan keeps, at most %1: some are not listed)")},
    //: A row of the versions: one text with {{root}}; %1 is how many of the versions it gives.
    {RT_STRING, IDS_BLOCKS_TEMPLATE,
     QT_TRANSLATE_NOOP("Strings", "With {{root}}: one script for every folder depth (gives %1 versions)")},
    //: %1 is the version's number, most common first.
    {RT_STRING, IDS_BLOCKS_VERSION, QT_TRANSLATE_NOOP("Strings", "Version %1")},
    //: Under a version's name in the right pane: the chosen text gives it exactly.
    {RT_STRING, IDS_BLOCKS_SAME, QT_TRANSLATE_NOOP("Strings", "the same")},
    //: %1 the script file, %2 why it could not be written.
    {RT_STRING, IDS_BLOCKS_WRITE_FAILED, QT_TRANSLATE_NOOP("Strings", "%1 cannot be written: %2")},
    {RT_STRING, IDS_BLOCKS_STOPPED, QT_TRANSLATE_NOOP("Strings", "Find Shared Blocks stopped")},
    {RT_STRING, IDS_BLOCKS_NO_FOLDER,
     QT_TRANSLATE_NOOP(
         "Strings",
         "Give the source folder and its extensions first, on the Source page of the properties.")},

    // The Source page's word on its Folder box.
    {RT_STRING, IDS_FOLDER_NOT_FOLDER,
     QT_TRANSLATE_NOOP("Strings", "This is a file, not a folder: the update looks for pages in a folder.")},
    {RT_STRING, IDS_FOLDER_MISSING, QT_TRANSLATE_NOOP("Strings", "There is no folder of this name.")},

    // The printed report.
    //: %1 is the source folder, %2 the date and time the report was printed.
    {RT_STRING, IDS_PRINT_HEADER, QT_TRANSLATE_NOOP("Strings", "Mosaiker report of %1, printed %2")},
    //: %1 is the page's number, %2 how many pages there are.
    {RT_STRING, IDS_PRINT_PAGE, QT_TRANSLATE_NOOP("Strings", "Page %1 of %2")},
    {RT_STRING, IDS_PRINT_EMPTY, QT_TRANSLATE_NOOP("Strings", "No update has run yet: the report is empty.")},

    // The three-way view of a block edited by hand.
    //: %1 the script, %2 the page, %3 and %4 the block's first and last line, %5 the date its text was
    //: written.
    {RT_STRING, IDS_THREE_WAY_TITLE,
     QT_TRANSLATE_NOOP("Strings", "%1 in %2, lines %3-%4: edited by hand since its text was written on %5")},
    //: %1 is the date.
    {RT_STRING, IDS_THREE_WAY_WRITTEN, QT_TRANSLATE_NOOP("Strings", "Written on %1")},
    {RT_STRING, IDS_THREE_WAY_PAGE, QT_TRANSLATE_NOOP("Strings", "In the page now")},
    {RT_STRING, IDS_THREE_WAY_SCRIPT, QT_TRANSLATE_NOOP("Strings", "In the script now")},
    {RT_STRING, IDS_THREE_WAY_UNKNOWN,
     QT_TRANSLATE_NOOP("Strings",
                       "The text written then is not known: the site's memory kept only its digest "
                       "when it was written. The page's and the script's texts are shown.")},
    //: %1 is the file of the site's memory that should hold it.
    {RT_STRING, IDS_THREE_WAY_DAMAGED,
     QT_TRANSLATE_NOOP("Strings", "The text written then is not shown: its file in the site's memory is "
                                  "damaged (%1); the next update keeps it beside.")},
    {RT_STRING, IDS_THREE_WAY_PAGE_CHANGED,
     QT_TRANSLATE_NOOP("Strings", "The page changed since the preview: run the preview again.")},
    //: %1 is the script file.
    {RT_STRING, IDS_THREE_WAY_TAKE_ASK,
     QT_TRANSLATE_NOOP("Strings", "Make this block's text the new text of %1?\n\nThe script file is saved "
                                  "(Undo gives its old text back), and the next update puts the text into "
                                  "every page that holds the script's text.")},
    //: %1 is the script file.
    {RT_STRING, IDS_THREE_WAY_TAKEN,
     QT_TRANSLATE_NOOP("Strings", "%1 now holds the block's text. The preview runs again: its Update puts "
                                  "the text into the other pages.")},
    //: %1 is the script file, %2 why.
    {RT_STRING, IDS_THREE_WAY_UNREADABLE, QT_TRANSLATE_NOOP("Strings", "%1 cannot be read: %2")},
    //: In place of the text written, when it is not known.
    {RT_STRING, IDS_THREE_WAY_NOT_KNOWN, QT_TRANSLATE_NOOP("Strings", "(not known)")},
    //: %n lines of the block not shown.
    {RT_STRING, IDS_THREE_WAY_MORE, QT_TRANSLATE_N_NOOP("Strings", "... and %n more line(s)")},
};
} // namespace

void ResRegisterStrings()
{
    AfxRegisterResources(g_strings, (int)(sizeof(g_strings) / sizeof(g_strings[0])));
}
