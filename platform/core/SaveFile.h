// CSaveFile: writes the new bytes of a file beside it and puts them in the
// file's place in one step, in the manner of QSaveFile. Until Commit the file
// is as it was; after it the file holds the whole new text, which was on disk
// before it replaced the old, so at every instant, power cuts included, the
// file is old or new. It takes bytes as they are: line ends and digests are
// its writer's (the engine's CSaveSink), batches CSaveBatch's.
//
// The bytes go into a temporary file in the target's folder. Where the file
// system allows, it has no name while it is written, so that a process killed
// meanwhile leaves nothing behind; it is given its name just before the
// rename. Elsewhere it is named from the start. Its name is the target's path
// up to its last "." followed by "tmp", or, when that is taken, the first
// free of "tmp1", "tmp2", ... (of the length of "tmp" near the path limit),
// taken by an exclusive create or link: an existing file is never opened
// for writing, and saves of one folder in several threads never race.
//
// One object serves one file at a time; objects of different threads may
// work side by side.
#pragma once

#include <cstddef>
#include <memory>

#include "FolderRef.h"
#include "String.h"
#include "TextStream.h"
#include "Types.h"

// Why a save failed, or was refused before anything was made.
enum SaveError {
    SAVE_OK = 0,
    SAVE_SYSTEM,        // a system call failed: GetSystemError tells the code
    SAVE_NO_TEMP_NAME,  // the file's name has no "." to form the temporary name
    SAVE_PATH_TOO_LONG, // the path, or its temporary path, would not fit in MAX_PATH
    SAVE_READ_ONLY,     // a read-only file is never replaced
    SAVE_NOT_DURABLE,   // replaced, but its folder could not be synced, so the
                        // replacement might not survive a power cut
    SAVE_WITHHELD,      // its keeper (CSaveKeeper) would not let it replace the
                        // target: GetSystemError tells why
    SAVE_CHANGED,       // the target is not what it was when it was read
                        // (SetExpected): another program changed it meanwhile
};

class CSaveFile {
public:
    CSaveFile();
    // Without a Commit, the temporary file goes and the target stays as it was.
    ~CSaveFile();
    CSaveFile(const CSaveFile&) = delete;
    CSaveFile& operator=(const CSaveFile&) = delete;

    // The file to replace; a link is followed to the file it leads to, whose
    // folder gets the temporary file. Refuses, before anything is made, a
    // target that is read-only or whose temporary name cannot be formed.
    BOOL SetFileName(const char* path);
    // The entry name of an open folder (the folder a walk holds), reached
    // through it alone, so that a path changed meanwhile cannot redirect
    // the save. An entry that was a link when listed (bLink) is saved by
    // its path as above. pRead (may be null): what the target was when it
    // was read, as SetExpected takes it, which then also serves for the
    // target's checks and its mode and owner, without looking again.
    BOOL SetFileName(const std::shared_ptr<CFolderRef>& pFolder, const char* name, BOOL bLink,
                     const AFX_FILE_STATE* pRead = nullptr);
    // What the target was when its text was read: just before the rename it
    // is looked at again, and a target changed meanwhile (another size,
    // modification time or identity) is not replaced
    // (SAVE_CHANGED). Between that look and the rename another program could
    // still save; the window is one system call wide.
    void SetExpected(const AFX_FILE_STATE& state);
    // Before Finish: the new file gets these permission bits instead of the
    // target's (its owner and group are still the target's).
    void SetMode(DWORD dwMode);
    // Makes the temporary file, readable and writable by its owner only.
    BOOL Open();
    // The next bytes of the new file, as they are. The first failure
    // sticks: later writes do nothing and return FALSE.
    BOOL WriteBytes(const char* data, size_t len);
    // Finish, SyncText, Replace and SyncFolder in turn: flushes the bytes,
    // gives them the target's permission bits (and, where the process may,
    // its owner and group), waits until they are on disk, renames them over
    // the target and syncs the folder. FALSE when the target was not replaced
    // (the temporary file is gone), or, with SAVE_NOT_DURABLE, when it was
    // but its folder could not be synced.
    BOOL Commit();
    // Drops the new bytes: the temporary file goes, the target stays.
    void Cancel();

    // Commit in steps, so that a batch of files waits for the disk once
    // (CSaveBatch). Each step does nothing and returns FALSE on a file not
    // at that step; on a failure the file is as after a failed Commit.
    // Flushed, given its mode, sent to the disk.
    BOOL Finish();
    // After Finish: waits until the bytes are on disk.
    BOOL SyncText();
    // After SyncText: names the temporary file and renames it over the target.
    BOOL Replace();
    // After Replace: the rename itself on disk, by a sync of the target's
    // folder (GetFolder), which a batch syncs once for all its files there.
    static BOOL SyncFolder(const CString& strFolder, DWORD* pdwError);
    // The same through the folder the file was saved in.
    BOOL SyncOwnFolder(DWORD* pdwError) const;
    // That sync failed: the file was replaced, but with SAVE_NOT_DURABLE.
    void SetNotDurable(DWORD dwError);
    // For a keeper: this file does not replace its target, which stays as it
    // was; its temporary file goes, and it fails with SAVE_WITHHELD and dwError.
    void Withhold(DWORD dwError);

    SaveError GetError() const { return m_error; }
    DWORD GetSystemError() const { return m_dwError; }
    // The target was replaced by the new text.
    BOOL IsCommitted() const { return m_state == STATE_COMMITTED; }
    // The file replaced: the path given, or the file its link leads to.
    const CString& GetTarget() const { return m_strTarget; }
    // The target's folder, which its rename changes.
    const CString& GetFolder() const { return m_strFolder; }
    // The same, held open, and the target's name in it: for a keeper's own
    // calls on the target, which must reach what the save reaches.
    const std::shared_ptr<CFolderRef>& GetFolderRef() const { return m_pFolder; }
    const char* GetName() const { return Leaf(m_strTarget); }
    // What SetExpected said the target was, or null.
    const AFX_FILE_STATE* GetExpected() const { return m_bExpected ? &m_expected : nullptr; }
    // After Finish: the target's owner or group could not be given to the
    // new file (the process may not), so the page now belongs to the user
    // who saved it.
    BOOL IsOwnerLost() const { return m_bOwnerLost; }
    // After SetFileName: the names the temporary file takes when it is
    // named, the first free one of nTry = 0, 1, ...
    CString TempName(int nTry) const;
    // Whether path is one of those names.
    BOOL IsTempName(const char* path) const;
    // The same names of a target told by its path alone, without a look at
    // the disk or the path limit: for the journal, which knows the file a
    // save replaced (links resolved) by its absolute path. Empty, and
    // FALSE, for a target whose name has no ".".
    static CString TempNameOf(const char* target, int nTry);
    static BOOL IsTempNameOf(const char* target, const char* path);

    // What ReplaceWithLink did.
    enum LinkResult {
        LINK_REPLACED,
        LINK_NOT_DURABLE,    // replaced, but the folder could not be synced (*pdwError)
        LINK_NO_LINK,        // no link can be made there (another file system, links not allowed)
        LINK_SOURCE_MISSING, // there is no source file
        LINK_OTHER_TEXT,     // the source does not hold the text expected
        LINK_READ_ONLY,      // a read-only file is never replaced
        LINK_FAILED,         // a system call failed (*pdwError)
    };
    // Puts the existing file source in target's place in one step, as
    // Commit puts a new text, without writing a byte: so it needs no room on
    // the disk (Undo puts a page's kept old text back so). Source gets a
    // second name in target's folder, the first free of target's temporary
    // names, taken exclusively; the bytes under it must be nSize bytes whose
    // SHA-256 is digest; it is given the permission bits dwMode & 0777 where
    // its own differ ((DWORD)-1: its own, without set-id bits) and target's
    // owner and group where they differ and the process may; then it is
    // synced, renamed over target, and the folder synced. Every step works
    // in target's folder, opened once, so target's path is held to the
    // system's limit only, not MAX_PATH. But for LINK_REPLACED and
    // LINK_NOT_DURABLE, target is as it was and the second name is gone.
    static LinkResult ReplaceWithLink(const char* target, const char* source, const BYTE* digest,
                                      long long nSize, DWORD dwMode, DWORD* pdwError);

private:
    enum State { STATE_NONE, STATE_NAMED, STATE_OPEN, STATE_FINISHED, STATE_SYNCED, STATE_COMMITTED };

    BOOL Fail(SaveError error, DWORD dwError);
    void Reset();
    BOOL Name(const CString& strTarget);
    // The POSIX half (SaveFile_posix.cpp).
    BOOL CheckTarget();
    BOOL IsAsExpected();
    BOOL RenameOver();
    BOOL FailSystem(DWORD dwError);
    // The POSIX half (SaveFile_posix.cpp).
    BOOL CreateTemp();
    void StartWriting();
    BOOL SyncTemp();
    BOOL GiveName();
    BOOL CloseTemp();
    void RemoveTemp();
    BOOL GiveMode();
    BOOL CopyMode();
    // A name of the target's folder without the folder's path.
    const char* Leaf(const CString& strPath) const { return (LPCTSTR)strPath + m_nFolderPath; }

    State m_state = STATE_NONE;
    SaveError m_error = SAVE_OK;
    DWORD m_dwError = 0;
    CString m_strTarget;
    CString m_strTempBase;                 // the target's path up to and including its last "."
    CString m_strFolder;                   // the target's folder
    std::shared_ptr<CFolderRef> m_pFolder; // the same, held open
    int m_nFolderPath = 0;                 // the length of its path, with its separator
    CString m_strTemp;                     // the temporary file's name, once it has one
    int m_fd = -1;                         // the temporary file, until the rename
    CRTFILE* m_pStream = nullptr;          // the bytes going in, until Finish
    BOOL m_bMode = FALSE;                  // m_dwMode instead of the target's bits
    DWORD m_dwMode = 0;
    BOOL m_bExpected = FALSE; // m_expected to be compared before the rename
    AFX_FILE_STATE m_expected;
    BOOL m_bOwnerLost = FALSE;
    BOOL m_bReadOnlyNow = FALSE; // at the last look before the rename
};
