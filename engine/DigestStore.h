// The digests of the script texts the system wrote into pages, so that a
// block holding an earlier text of its script is still known as its own.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Afx.h"
#include "Blocks.h"

// The last 16 digests per script path, in one small text file in the user's
// data folder, shared by the window program and the console. A run loads it
// once, records each text it writes and saves once at its end if it wrote
// something; a check never saves.
//
// The file is text: a first line "Mosaiker script digests 1", then one line
// per digest, "<64 hex digits> <inner lines> <script path>", the lines of
// one path from oldest to newest. A file that is not of this form in every
// line is read as empty. A path holding a line break is not kept.
class CDigestStore {
public:
    enum { kPerScript = 16 };

    // The file, "script-digests.txt" in the data folder of the application's
    // profile; with bCreateFolder the folder is made when missing. FALSE
    // without an application or a data folder.
    static BOOL DefaultPath(CWinApp* pApp, CString& rPath, BOOL bCreateFolder);

    // Replaces what the store holds with the file's digests; a missing,
    // damaged or foreign file gives none (FALSE: nothing was read).
    BOOL Load(const char* path);
    // Digests of the texts written from the script, oldest first; null for none.
    const std::vector<CTextDigest>* Find(const CString& strScript) const;
    // A text written from the script: its digest becomes the newest of the
    // path, and the oldest beyond 16 goes.
    void Add(const CString& strScript, const CTextDigest& digest);
    // Puts what was added since the last Load or Save into the file as it
    // is now (another run may have written it meanwhile), written safely.
    // TRUE when nothing was added.
    BOOL Save(const char* path);
    // Something was added since the last Load or Save.
    BOOL IsChanged() const { return !m_added.empty(); }

private:
    static void Record(std::map<std::string, std::vector<CTextDigest>>& digests, const std::string& strScript,
                       const CTextDigest& digest);

    std::map<std::string, std::vector<CTextDigest>> m_digests;
    std::map<std::string, std::vector<CTextDigest>> m_added; // since the last Load or Save, as m_digests
};
