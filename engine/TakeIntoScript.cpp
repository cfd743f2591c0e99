#include "TakeIntoScript.h"

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Check.h"
#include "DigestStore.h"
#include "FileFind.h"
#include "FolderLock.h"
#include "FolderRef.h"
#include "Journal.h"
#include "SaveBatch.h"
#include "SaveFile.h"
#include "SiteMemory.h"
#include "TextFile.h"
#include "ThreeWay.h"

namespace {
// Scripts are a few lines; larger is no script of ours.
const long long kMaxScriptBytes = 16LL * 1024 * 1024;

// The bytes as a text stream reads them: each CR LF an LF.
std::string AsRead(const std::string& bytes)
{
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i)
        if (!(bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n'))
            text += bytes[i];
    return text;
}

std::string Trim(const std::string& s)
{
    const size_t nFrom = s.find_first_not_of(" \t\r\n");
    if (nFrom == std::string::npos)
        return std::string();
    return s.substr(nFrom, s.find_last_not_of(" \t\r\n") + 1 - nFrom);
}

bool EndsWith(const std::string& s, const std::string& tail)
{
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The inner lines of a script's text as read (AsRead), and its marks.
bool ScriptLines(const std::string& text, CScriptMarks& marks, std::vector<std::string>& inner)
{
    if (!FindScriptMarks(text.data(), text.size(), marks))
        return false;
    const std::string own = text.substr(marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt);
    const size_t nFirst = own.find('\n'), nLast = own.rfind('\n');
    inner.clear();
    if (nFirst == std::string::npos || nLast == nFirst)
        return nFirst != std::string::npos;
    size_t at = nFirst + 1;
    while (at <= nLast) {
        const size_t nl = own.find('\n', at);
        inner.push_back(own.substr(at, nl - at));
        at = nl + 1;
    }
    return true;
}
} // namespace

BOOL AfxTakeIntoScript(const CTakeBlock& take, CString& strError, CString* pNote)
{
    if (pNote)
        pNote->Empty();
    const CString strScript = take.strScript;
    // One update or take of a site at a time.
    CFolderLock lock;
    if (!lock.Take(take.strSiteFolder)) {
        strError = lock.m_strFailure;
        return FALSE;
    }
    std::vector<std::string> inner;
    std::string strPageBegin, strPageEnd;
    if (!AfxReadBlockLines(take.strPage, take.nBeginLine, take.nEndLine, inner, &strPageBegin, &strPageEnd) ||
        !(AfxDigestOfLines(inner) == take.current)) {
        strError = take.strPage + ": the block is no longer what the preview showed: run the preview again";
        return FALSE;
    }
    // Never through a link out of the site, unless the site follows them.
    const CString strRoot = AfxSiteFullPath(take.strSiteFolder);
    CString strReal, strRealRoot;
    if (!take.bFollowLinksOut && AfxSiteIsInside(AfxSiteFullPath(strScript), strRoot) &&
        AfxGetRealPath(take.strSiteFolder, strRealRoot) && AfxGetRealPath(strScript, strReal)) {
        if (strRealRoot.Right(1) != "/")
            strRealRoot += "/";
        if (!AfxSiteIsInside(strReal, strRealRoot)) {
            strError = strScript + ": leads outside the site through a link: it is not written";
            return FALSE;
        }
    }

    AFX_FILE_STATE before, after;
    std::string bytes;
    if (!AfxGetFileState(strScript, &before) || !AfxReadTextFile(strScript, bytes, kMaxScriptBytes, true) ||
        !AfxGetFileState(strScript, &after) || before != after) {
        strError = strScript + ": cannot be read (" + SystemText(AfxErrnoToWin32(errno)) + ")";
        return FALSE;
    }
    CScriptMarks marks;
    std::vector<std::string> oldInner;
    const std::string text = AsRead(bytes);
    if (!ScriptLines(text, marks, oldInner)) {
        strError = strScript + ": holds no begin and end mark: it is not written";
        return FALSE;
    }
    // Where its begin mark line ends and its end mark line starts, in the
    // file's own bytes: the lines of the text as read are those of the file.
    const size_t nBeginLine = (size_t)std::count(text.begin(), text.begin() + (long)marks.m_nBeginAt, '\n');
    const size_t nEndLine = (size_t)std::count(text.begin(), text.begin() + (long)(marks.m_nEndAt - 1), '\n');
    if (nEndLine <= nBeginLine) {
        strError = strScript + ": its marks are on one line: it is not written";
        return FALSE;
    }
    // The block's mark lines are the script's: a block whose first or last
    // line was edited too cannot be taken, as the script keeps its marks.
    const size_t nBeginEnd = text.find('\n', marks.m_nBeginAt);
    const std::string strBeginMark = Trim(text.substr(marks.m_nBeginAt, nBeginEnd - marks.m_nBeginAt));
    const size_t nEndStart = text.rfind('\n', marks.m_nEndAt - 1) + 1;
    const std::string strEndMark = Trim(text.substr(nEndStart, marks.m_nEndAt - nEndStart));
    if (!EndsWith(Trim(strPageBegin), strBeginMark) ||
        Trim(strPageEnd).compare(0, strEndMark.size(), strEndMark) != 0) {
        strError = take.strPage + ": the block's first or last line is not the script's mark line (\"" +
                   CString(strBeginMark.c_str()) + "\", \"" + CString(strEndMark.c_str()) +
                   "\"): put the marks back as they are in " + strScript + ", then take it";
        return FALSE;
    }
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < bytes.size() && lineStarts.size() <= nEndLine; ++i)
        if (bytes[i] == '\n')
            lineStarts.push_back(i + 1);
    const size_t nFirstBreak = bytes.find('\n');
    const std::string strLineEnd = nFirstBreak > 0 && bytes[nFirstBreak - 1] == '\r' ? "\r\n" : "\n";
    std::string newBytes = bytes.substr(0, lineStarts[nBeginLine + 1]);
    for (const std::string& line : inner)
        newBytes += line + strLineEnd;
    newBytes += bytes.substr(lineStarts[nEndLine]);

    // The new file read as the update reads it: the same marks, and the
    // block's text between them.
    CScriptMarks newMarks;
    std::vector<std::string> newInner;
    if (!ScriptLines(AsRead(newBytes), newMarks, newInner) || newMarks.m_strBegin != marks.m_strBegin ||
        newMarks.m_strEnd != marks.m_strEnd || !(AfxDigestOfLines(newInner) == take.current)) {
        strError = take.strPage +
                   ": a line of the block holds the script's begin or end mark, so that it "
                   "would not read back as the script's text: it is not written into " +
                   strScript;
        return FALSE;
    }

    // The memory is read whole before anything is written.
    CSiteMemory memory;
    if (!memory.Load(take.strSiteFolder) || memory.DamagedLines() > 0) {
        strError = memory.m_strError.IsEmpty()
                       ? CString("the site's memory holds damaged records: an update keeps them beside first")
                       : memory.m_strError;
        return FALSE;
    }

    // Saved as an update saves a page: the old text kept in the journal
    // first (Undo gives it back), the new one synced before it is renamed.
    CJournalRun journal;
    if (take.nKeepRuns > 0) {
        CString strJournal;
        if (!CJournal::DefaultFolder(AfxGetApp(), strJournal, TRUE)) {
            strError = strScript + ": is not written: there is no data folder for the journal of Undo";
            return FALSE;
        }
        if (!journal.Open(strJournal, take.strSiteFolder, take.bFollowLinksOut)) {
            strError = strScript + ": is not written: the journal of Undo cannot be written (" +
                       journal.m_strFailure + ")";
            return FALSE;
        }
    }
    std::unique_ptr<CSaveFile> pSave(new CSaveFile);
    CSaveFile& save = *pSave;
    BYTE digest[CSha256::kSize], oldDigest[CSha256::kSize];
    CSha256 sha, oldSha;
    sha.Add(newBytes.data(), newBytes.size());
    oldSha.Add(bytes.data(), bytes.size());
    BOOL bWritten = save.SetFileName(strScript);
    if (bWritten) {
        save.SetExpected(before);
        bWritten = save.Open() && save.WriteBytes(newBytes.data(), newBytes.size()) && save.Finish() &&
                   sha.Final(digest) && oldSha.Final(oldDigest);
    }
    if (bWritten) {
        CSaveBatch batch;
        batch.Add(std::move(pSave), digest, (long long)newBytes.size(), oldDigest, (long long)bytes.size());
        batch.CommitAll(take.nKeepRuns > 0 ? &journal : nullptr);
        const CSaveFile& done = batch.GetFile(0);
        if (!done.IsCommitted() || done.GetError() != SAVE_OK)
            strError = done.GetError() == SAVE_CHANGED
                           ? strScript + ": was changed by another program meanwhile: it is not written"
                           : strScript + ": cannot be written (" + SystemText(done.GetSystemError()) + ")";
        bWritten = done.IsCommitted();
    } else {
        strError = strScript + ": cannot be written (" + SystemText(save.GetSystemError()) + ")";
    }
    if (take.nKeepRuns > 0) {
        const BOOL bBroken = journal.IsBroken();
        journal.Close(take.nKeepRuns);
        if (bBroken && strError.IsEmpty())
            strError =
                strScript + ": the journal of Undo could not be written (" + journal.m_strFailure + ")";
    }
    if (!bWritten)
        return FALSE;

    // The script's old text stays known as its own.
    CDigestStore store;
    memory.FillStore(store);
    store.Add(AfxSiteFullPath(strScript), AfxDigestOfLines(oldInner));
    if (!memory.Save(store, AfxSiteTime((long long)time(nullptr)), FALSE)) {
        strError =
            strScript + " was written, but the site's memory was not told its old text: " + memory.m_strError;
        return FALSE;
    }
    if (pNote && !memory.TextsKept().IsEmpty())
        *pNote = memory.Folder() + CSiteMemory::kFolderName + AFX_PATH_SEP + CSiteMemory::kTextsFolder +
                 ": texts found damaged were kept as " + memory.TextsKept();
    return strError.IsEmpty();
}
