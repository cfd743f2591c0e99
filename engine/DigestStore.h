// The digests of the script texts the system wrote into pages, so that a
// block holding an earlier text of its script is still known as its own.
#pragma once

#include <atomic>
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
// one path from oldest to newest. A path holding a line break is not kept.
// A file with lines of another form (damaged, or no store of ours) gives
// the digests of the lines that are of it, and is never written over until
// it is kept beside under a name of its own (KeepDamaged).
class CDigestStore {
public:
    enum { kPerScript = 16 };

    // The file, "script-digests.txt" in the data folder of the application's
    // profile; with bCreateFolder the folder is made when missing. FALSE
    // without an application or a data folder.
    static BOOL DefaultPath(CWinApp* pApp, CString& rPath, BOOL bCreateFolder);

    // Replaces what the store holds with the digests of the file's lines of
    // the store's form. TRUE when the file is there and every line is of it;
    // a missing file gives none, a damaged one (DamagedLine) what could be
    // read, one that cannot be read (Unreadable) none.
    BOOL Load(const char* path);
    // The first line of the file last loaded that is not of the store's
    // form (1 for its first line), 0 when there is none.
    int DamagedLine() const { return m_nDamagedLine; }
    // The file last loaded is there but could not be read; GetLastError
    // after the Load says why. It is never written over.
    BOOL Unreadable() const { return m_bUnreadable; }
    // The damaged file at path is kept beside it, as "<path>.damaged" or,
    // when that name is taken, the first of "<path>.damaged1", "...2", ...
    // that is free (strKept), and the digests read from it are written in
    // its place. FALSE when it cannot be kept (GetLastError says why): the
    // file is then left as it is.
    BOOL KeepDamaged(const char* path, CString& strKept);
    // Digests of the texts written from the script, oldest first; null for none.
    const std::vector<CTextDigest>* Find(const CString& strScript) const;
    // A text written from the script: its digest becomes the newest of the
    // path, and the oldest beyond 16 goes.
    void Add(const CString& strScript, const CTextDigest& digest);
    // Puts what was added since the last Load or Save into the file as it
    // is now (another run may have written it meanwhile), written safely.
    // TRUE when nothing was added. A file damaged meanwhile is kept beside
    // first (its name in *pKept); one that cannot be read, or kept, is left
    // as it is (FALSE).
    BOOL Save(const char* path, CString* pKept = nullptr);
    // Something was added since the last Load or Save.
    BOOL IsChanged() const { return !m_added.empty(); }
    // Changes whenever what Find gives may have changed.
    // Read without the store's lock: a change made under it shows at once.
    unsigned Version() const { return m_nVersion.load(std::memory_order_acquire); }

private:
    static void Record(std::map<std::string, std::vector<CTextDigest>>& digests, const std::string& strScript,
                       const CTextDigest& digest);

    std::map<std::string, std::vector<CTextDigest>> m_digests;
    std::map<std::string, std::vector<CTextDigest>> m_added; // since the last Load or Save, as m_digests
    std::atomic<unsigned> m_nVersion{0};
    int m_nDamagedLine = 0;
    BOOL m_bUnreadable = FALSE;
};
