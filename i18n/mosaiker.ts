<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1">
<context>
    <name>Dialogs</name>
    <message>
        <source>Mosaiker Version 1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copyright (C) 2026 The Mosaiker developers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Author:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Home page:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Send e-mail message:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The Mosaiker developers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>https://www.example.org/mosaiker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>mailto:mosaiker@example.org</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Folder:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Extensions:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include &amp;subfolders:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About Mosaiker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scripts</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Keep each page&apos;s line ends</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Keep the &amp;last</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>updates for Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace unlike blocks too</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Preview Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A&amp;dd...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>De&amp;lete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move &amp;Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Do&amp;wn</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upda&amp;te all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Follow links &amp;out of the source folder</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Hand Edits...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Next Block</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Take into the Script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edited by Hand</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Make Script...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Shared Blocks</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Menus</name>
    <message>
        <source>&amp;File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Edit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Undo	Ctrl+Z</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cu&amp;t	Ctrl+X</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Copy	Ctrl+C</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Paste	Ctrl+V</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Status Bar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Properties...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Help</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;About Mosaiker...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ShortCut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Add...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Replace...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Shortcut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pre&amp;view...	Shift+F5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Update	F5</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Print...	Ctrl+P</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Pre&amp;view</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>E&amp;xit	Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Options</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move U&amp;p</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move Dow&amp;n</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Exit	Ctrl+Q</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Open Site...	Ctrl+O</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Close Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Recent &amp;Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Tools</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Shared &amp;Blocks...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Messages</name>
    <message>
        <source>Error:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d blocks in %d pages do not look like the script that would replace them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s:%d, most like %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>and %d more</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace them too?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%d blocks in %d pages were edited by hand since Mosaiker wrote them.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s:%d, block of %s</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace them with their scripts&apos; text?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Site files (mosaiker.ini)|mosaiker.ini|All files (*)|*||</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%s is no longer there: it is taken off the recent sites.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Platform</name>
    <message>
        <source>The operation completed successfully.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system cannot find the file specified.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system cannot find the path specified.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system cannot open the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access is denied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The handle is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Not enough memory resources are available to process this command.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The system cannot move the file to a different disk drive.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There are no more files.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The media is write protected.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>A device attached to the system is not functioning.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The process cannot access the file because it is being used by another process.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk is full.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request is not supported.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The parameter is incorrect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The pipe has been ended.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is not enough space on the disk.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The data area passed to a system call is too small.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filename, directory name, or volume label syntax is incorrect.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directory is not empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The requested resource is in use.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot create a file when that file already exists.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The filename or extension is too long.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>More data is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No more data is available.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The directory name is invalid.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The request could not be performed because of an I/O device error.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The specified resource name cannot be found in the image file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The name of the file cannot be resolved by the system.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Failed to create empty document.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Untitled</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>&amp;Apply</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The process cannot access the file because another process has locked a portion of the file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The file is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The printer could not be opened: nothing was printed.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Strings</name>
    <message>
        <source>Mosaiker

Mosaik


Mosaiker.Document
Mosaik Document</source>
        <extracomment>Seven parts between line breaks: the window&apos;s title first, the document&apos;s name third, the document type&apos;s id and name last. Keep the line breaks and the id.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mosaiker</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ready</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mosaiker properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Edit properties
Properties</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add new script file
Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace old script file to new file
Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Delete script file
Delete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update all files
Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Create a new document
New</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the active document
Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save the active document with a new name
Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase the selection
Erase</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Erase everything
Erase All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy the selection and put it on the Clipboard
Copy</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cut the selection and put it on the Clipboard
Cut</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find the specified text
Find</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Insert Clipboard contents
Paste</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Repeat the last action
Repeat</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Replace specific text with different text
Replace</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select the entire document
Select All</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Undo the last action
Undo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Redo the previously undone action
Redo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split the active window into panes
Split</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display program information, version number and copyright
About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Quit the application
Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the next window pane
Next Pane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch back to the previous window pane
Previous Pane</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the toolbar
Toggle ToolBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show or hide the status bar
Toggle StatusBar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>EXT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CAP</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>NUM</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SCRL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OVR</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>REC</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the window size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Change the window position</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reduce the window to an icon</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enlarge the window to full size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the next document window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Switch to the previous document window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Close the active window and prompts to save the documents</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Restore the window to normal size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Activate Task List</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Source Files (%1)|%1|All Files (*.*)|*.*||</source>
        <extracomment>Pairs of a name and its patterns, each followed by &quot;|&quot;. %1 is the pattern list of the extensions.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||</source>
        <extracomment>Pairs of a name and its patterns, each followed by &quot;|&quot;.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Begin</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>End</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Path</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 has no begin and end mark: its first and last lines that start with &quot;&lt;&quot; delimit the block.</source>
        <extracomment>%1 is the script file&apos;s path.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be read: %2</source>
        <extracomment>%1 is the script file&apos;s path, %2 the reason.
----------
%1 is the script file, %2 why.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>it is not a regular file.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>error %1.</source>
        <extracomment>%1 is the number of a system error that has no text.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Found one or more not existing scripts file. Are your wish to delete all such files from the list?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Confirm deleting files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show what an update would change
Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Stop the update after the page being written
Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These pages could not be updated:</source>
        <extracomment>Followed by one line per page that failed: its path and why.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Blocks replaced</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unlike blocks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Warnings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would change</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>unchanged</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>would fail: %1</source>
        <extracomment>%1 is why the page would fail.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1:%2: block unlike %3 left unchanged (%4% alike):</source>
        <extracomment>%1 the page, %2 the line, %3 the script the block is most like, %4 how like it is in percent; the block&apos;s lines follow.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the script up: of two equally like scripts the upper wins
Move Up</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Move the script down
Move Down</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Read every script&apos;s marks again
Update all</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print the report
Print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Show the report&apos;s pages as they will be printed
Print Preview</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) updated</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warning(s)</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n block(s) left unlike</source>
        <extracomment>Blocks left as they were, being like none of their scripts.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Update cancelled after %1 of %n page(s)</source>
        <extracomment>%1 pages done; %n is how many the run had.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <extracomment>%n is the number of failed pages not named above it.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) would change</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n block(s) unlike their script</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) would fail</source>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo the update of %1? %n page(s) will get back the text they had before it.</source>
        <extracomment>%1 is when the update ran; %n how many pages it changed.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo: %n page(s) restored</source>
        <extracomment>The status bar after an Undo, first part.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left as they were</source>
        <extracomment>The status bar after an Undo, second part: pages edited since the update, left as they are.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n page(s) were not restored; the report says why.</source>
        <extracomment>%1 of the pages; %n is how many the update changed.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>This is a file, not a folder: the update looks for pages in a folder.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>There is no folder of this name.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Mosaiker report of %1, printed %2</source>
        <extracomment>%1 is the source folder, %2 the date and time the report was printed.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Page %1 of %2</source>
        <extracomment>%1 is the page&apos;s number, %2 how many pages there are.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No update has run yet: the report is empty.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open the settings of a site: its mosaiker.ini
Open Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Leave the site: back to the settings of your profile
Close Site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open this site</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 in %2, lines %3-%4: edited by hand since its text was written on %5</source>
        <extracomment>%1 the script, %2 the page, %3 and %4 the block&apos;s first and last line, %5 the date its text was written.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Written on %1</source>
        <extracomment>%1 is the date.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the page now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>In the script now</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text written then is not known: the site&apos;s memory kept only its digest when it was written. The page&apos;s and the script&apos;s texts are shown.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The text written then is not shown: its file in the site&apos;s memory is damaged (%1); the next update keeps it beside.</source>
        <extracomment>%1 is the file of the site&apos;s memory that should hold it.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The page changed since the preview: run the preview again.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Make this block&apos;s text the new text of %1?

The script file is saved (Undo gives its old text back), and the next update puts the text into every page that holds the script&apos;s text.</source>
        <extracomment>%1 is the script file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 now holds the block&apos;s text. The preview runs again: its Update puts the text into the other pages.</source>
        <extracomment>%1 is the script file.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>(not known)</source>
        <extracomment>In place of the text written, when it is not known.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>... and %n more line(s)</source>
        <extracomment>%n lines of the block not shown.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>List the blocks of lines the pages share, to make scripts of
Find Shared Blocks</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Block</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pages</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Versions</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Lines</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Registered as</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Like</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>First found</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>%n shared block(s)</source>
        <extracomment>The summary above the list, first part.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n page(s) read</source>
        <extracomment>The summary above the list, second part: the pages read.</extracomment>
        <translation type="unfinished">
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>(more blocks than the scan keeps, at most %1: some are not listed)</source>
        <extracomment>%1 is how many groups the scan keeps.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>With {{root}}: one script for every folder depth (gives %1 versions)</source>
        <extracomment>A row of the versions: one text with {{root}}; %1 is how many of the versions it gives.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1</source>
        <extracomment>%1 is the version&apos;s number, most common first.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>the same</source>
        <extracomment>Under a version&apos;s name in the right pane: the chosen text gives it exactly.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 cannot be written: %2</source>
        <extracomment>%1 the script file, %2 why it could not be written.</extracomment>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Shared Blocks stopped</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Give the source folder and its extensions first, on the Source page of the properties.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
