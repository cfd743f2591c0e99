// CSiteFile: a site's own settings, in "mosaiker.ini" at the top of the
// site, so that they travel with it in version control. The source folder is
// the file's own folder; the file holds the profile's keys ("Folders": Data,
// IncludeSubfolders, Count; "Settings": KeepLineEnds, KeepRuns,
// FollowLinksOut; one section "0", "1", ... per script entry: Name, Path,
// BeginMark, EndMark), the script folders relative to the file's folder.
//
// Its form: lines "[section]", "key=value", comments starting with ";" or
// "#", blank lines. A value is the rest of its line after "=" (blanks
// before it aside), with "\\", "\n", "\r", "\t" and "\xHH" escapes. Anything
// else, an unknown section or key, one given twice or a value out of its
// range is damage: named by file and line, and nothing is read.
#pragma once

#include "Afx.h"

class CDataObj;

class CSiteFile {
public:
    static const char* const kFileName; // "mosaiker.ini"
    enum { kMaxScripts = 10000 };

    // Looks for the site file in the working folder and each folder above
    // it, as version control finds its own folder; rPath is its path from
    // the working folder ("./mosaiker.ini", "../mosaiker.ini", ...). FALSE
    // when no folder up to the root holds one.
    static BOOL Find(CString& rPath);
    // The folder of the site file at path, with its separator ("./" for a
    // bare name): the site's source folder.
    static CString FolderOf(const char* path);
    // Reads the site file into data (folder, settings, script list, and
    // m_strSite). FALSE with strError naming the file and, where there is
    // one, the line ("site/mosaiker.ini:7: ..."); data is then as it was.
    static BOOL Load(const char* path, CDataObj& data, CString& strError);
    // The text data has as the site file at path.
    static CString Format(const char* path, const CDataObj& data);
    // Writes data as the site file at path, through the safe save (or, with
    // bCreate, as a new file, refusing one that exists); never through a
    // link. FALSE with strError.
    static BOOL Save(const char* path, const CDataObj& data, BOOL bCreate, CString& strError);
};
