// CSaveFile: writes the new text of a file beside it and puts it in the
// file's place in one step, in the manner of QSaveFile. Until Commit the file
// is as it was; after it the file holds the whole new text, which was on disk
// before it replaced the old, so at every instant, power cuts included, the
// file is old or new.
//
// The text goes into a temporary file in the target's folder. Where the file
// system allows, it has no name while it is written, so that a process killed
// meanwhile leaves nothing behind; it is given its name just before the
// rename. Elsewhere it is named from the start. Its name is the target's path
// up to its last "." followed by "tmp", or, when that is taken, the first
// free of "tmp1", "tmp2", ...: an existing file is never opened for writing.
//
// One object serves one file at a time; objects of different threads may
// work side by side.
#pragma once

#include <cstddef>
#include <memory>

#include "Digest.h"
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
};

class CSaveFile;

// Told by CommitAll at the last moment the targets of a batch still hold
// their old texts, when every new text of the batch is on disk: a journal
// keeps the old texts there. A file that must not replace its target is
// withheld (CSaveFile::Withhold); the others are renamed next.
class CSaveKeeper {
public:
    virtual ~CSaveKeeper() = default;
    // files[0, nFiles): the files of the batch about to be renamed, in order.
    virtual void BeforeReplace(CSaveFile* const* files, int nFiles) = 0;
    // After each BeforeReplace, once the batch's renames are done (before
    // their folders are synced): a keeper shared by several writers holds
    // them off from its record until the renames match it.
    virtual void AfterReplace() {}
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
    // Before Open: the SHA-256 of the bytes that go into the file is taken
    // as they are written, for GetDigest (a keeper's record of the new text).
    void SetDigest(BOOL bDigest) { m_bDigest = bDigest; }
    // Before Finish: the new file gets these permission bits instead of the
    // target's (its owner and group are still the target's).
    void SetMode(DWORD dwMode);
    // Makes the temporary file, readable and writable by its owner only.
    BOOL Open();
    // How the text's "\n" go into the file (CR LF unless set), for the
    // next Open.
    void SetLineEnd(AfxLineEnd lineEnd) { m_lineEnd = lineEnd; }
    // Text, as a text stream takes it: each "\n" becomes CR LF (or as
    // SetLineEnd says). The first failure sticks: later writes do nothing and
    // return FALSE.
    BOOL Write(const char* data, size_t len);
    // Bytes as they are, without the CR LF rule; as Write otherwise.
    BOOL WriteBytes(const char* data, size_t len);
    // Flushes the text, gives it the target's permission bits (and, where the
    // process may, its owner and group), waits until it is on disk, renames it
    // over the target and syncs the folder. FALSE when the target was not
    // replaced (the temporary file is gone), or, with SAVE_NOT_DURABLE, when
    // it was but its folder could not be synced.
    BOOL Commit();
    // Drops the new text: the temporary file goes, the target stays.
    void Cancel();

    // Commit in two halves, for several files at once with one wait for the
    // disk: Finish each file when its text is complete (flushed, given its
    // mode, sent to the disk), then CommitAll. CommitAll waits for all of
    // them, then renames each over its target in the order given, then syncs
    // each of their folders once. Each file's outcome is as Commit's.
    // A keeper (may be null) is shown the files whose text is on disk just
    // before the renames.
    BOOL Finish();
    static void CommitAll(CSaveFile* const* files, int nFiles, CSaveKeeper* pKeeper = nullptr);
    // For a keeper: this file does not replace its target, which stays as it
    // was; its temporary file goes, and it fails with SAVE_WITHHELD and dwError.
    void Withhold(DWORD dwError);
    // How many finished files may wait for CommitAll at once: each holds one
    // of the files the process may have open.
    static int GetWaitLimit();

    SaveError GetError() const { return m_error; }
    DWORD GetSystemError() const { return m_dwError; }
    // The target was replaced by the new text.
    BOOL IsCommitted() const { return m_state == STATE_COMMITTED; }
    // The file replaced: the path given, or the file its link leads to.
    const CString& GetTarget() const { return m_strTarget; }
    // After Finish, with SetDigest: the SHA-256 and the size of the bytes in
    // the new file. FALSE without them.
    BOOL GetDigest(BYTE digest[CSha256::kSize], long long* pnSize) const;
    // After SetFileName: the names the temporary file takes when it is
    // named, the first free one of nTry = 0, 1, ...
    CString TempName(int nTry) const;

private:
    enum State { STATE_NONE, STATE_NAMED, STATE_OPEN, STATE_FINISHED, STATE_COMMITTED };

    BOOL Fail(SaveError error, DWORD dwError);
    BOOL FailSystem(DWORD dwError);
    // The POSIX half (SaveFile_posix.cpp).
    BOOL CreateTemp();
    void StartWriting();
    BOOL SyncText();
    BOOL GiveName();
    BOOL CloseTemp();
    void RemoveTemp();
    BOOL GiveMode();
    static BOOL SyncFolder(const CString& strFolder, DWORD* pdwError);

    State m_state = STATE_NONE;
    SaveError m_error = SAVE_OK;
    DWORD m_dwError = 0;
    CString m_strTarget;
    CString m_strTempBase; // the target's path up to and including its last "."
    CString m_strFolder;   // the target's folder
    CString m_strTemp;     // the temporary file's name, once it has one
    int m_fd = -1;         // the temporary file, until the rename
    AfxLineEnd m_lineEnd = AFX_LINE_END_CRLF;
    char m_chLastText = 0;        // the last byte of text written, for the line-end rule
    CRTFILE* m_pStream = nullptr; // the bytes going in, until Finish
    BOOL m_bMode = FALSE;         // m_dwMode instead of the target's bits
    DWORD m_dwMode = 0;
    BOOL m_bDigest = FALSE;
    std::unique_ptr<CSha256> m_pSha; // the bytes written so far, with SetDigest
    BOOL m_bHaveDigest = FALSE;
    BYTE m_digest[CSha256::kSize] = {};
    long long m_nSize = 0; // the bytes written
};
