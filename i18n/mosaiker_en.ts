<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en">
<context>
    <name>Strings</name>
    <message numerus="yes">
        <source>%n page(s) updated</source>
        <translation>
            <numerusform>%n page updated</numerusform>
            <numerusform>%n pages updated</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n failed</source>
        <translation>
            <numerusform>%n failed</numerusform>
            <numerusform>%n failed</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n warning(s)</source>
        <translation>
            <numerusform>%n warning</numerusform>
            <numerusform>%n warnings</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n block(s) left unlike</source>
        <extracomment>Blocks left as they were, being like none of their scripts.</extracomment>
        <translation>
            <numerusform>%n block left unlike</numerusform>
            <numerusform>%n blocks left unlike</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Update cancelled after %1 of %n page(s)</source>
        <extracomment>%1 pages done; %n is how many the run had.</extracomment>
        <translation>
            <numerusform>Update cancelled after %1 of %n page</numerusform>
            <numerusform>Update cancelled after %1 of %n pages</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <extracomment>%n is the number of failed pages not named above it.</extracomment>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) would change</source>
        <translation>
            <numerusform>%n page would change</numerusform>
            <numerusform>%n pages would change</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n block(s) unlike their script</source>
        <translation>
            <numerusform>%n block unlike its script</numerusform>
            <numerusform>%n blocks unlike their script</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n page(s) would fail</source>
        <translation>
            <numerusform>%n page would fail</numerusform>
            <numerusform>%n pages would fail</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo the update of %1? %n page(s) will get back the text they had before it.</source>
        <extracomment>%1 is when the update ran; %n how many pages it changed.</extracomment>
        <translation>
            <numerusform>Undo the update of %1? %n page will get back the text it had before it.</numerusform>
            <numerusform>Undo the update of %1? %n pages will get back the text they had before it.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Undo: %n page(s) restored</source>
        <extracomment>The status bar after an Undo, first part.</extracomment>
        <translation>
            <numerusform>Undo: %n page restored</numerusform>
            <numerusform>Undo: %n pages restored</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n left as they were</source>
        <extracomment>The status bar after an Undo, second part: pages edited since the update, left as they are.</extracomment>
        <translation>
            <numerusform>%n left as it was</numerusform>
            <numerusform>%n left as they were</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%1 of the %n page(s) were not restored; the report says why.</source>
        <extracomment>%1 of the pages; %n is how many the update changed.</extracomment>
        <translation>
            <numerusform>%1 of the %n page was not restored; the report says why.</numerusform>
            <numerusform>%1 of the %n pages were not restored; the report says why.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>... and %n more line(s)</source>
        <extracomment>%n lines of the block not shown.</extracomment>
        <translation>
            <numerusform>... and %n more line</numerusform>
            <numerusform>... and %n more lines</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>%n shared block(s)</source>
        <extracomment>The summary above the list, first part.</extracomment>
        <translation>
            <numerusform>%n shared block</numerusform>
            <numerusform>%n shared blocks</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>in %n page(s) read</source>
        <extracomment>The summary above the list, second part: the pages read.</extracomment>
        <translation>
            <numerusform>in %n page read</numerusform>
            <numerusform>in %n pages read</numerusform>
        </translation>
    </message>
</context>
</TS>
