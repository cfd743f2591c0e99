/*
 * Keeps the scripts' texts in memory and builds from them the shapes that blocks are compared
 * with. Prepare goes through the entries, gets each text from Read, and makes a shape again only
 * if its path, marks or text version differ from those in its key. Read goes back to the disk only
 * after Expire, and even then reads a file again only if its stamp changed. Version numbers link
 * the two: a text gets a new one when its content changes, and that makes the shapes built from it
 * stale.
 */
#include "ScriptTexts.h"

#include "DigestStore.h"

namespace {
const int kLineSize = 256;

// The time of last access is not compared, since merely reading a file can change it.
BOOL SameStamp(const WIN32_FILE_ATTRIBUTE_DATA& a, const WIN32_FILE_ATTRIBUTE_DATA& b)
{
    return a.dwFileAttributes == b.dwFileAttributes && a.nFileSizeHigh == b.nFileSizeHigh &&
           a.nFileSizeLow == b.nFileSizeLow &&
           a.ftLastWriteTime.dwLowDateTime == b.ftLastWriteTime.dwLowDateTime &&
           a.ftLastWriteTime.dwHighDateTime == b.ftLastWriteTime.dwHighDateTime &&
           a.ftCreationTime.dwLowDateTime == b.ftCreationTime.dwLowDateTime &&
           a.ftCreationTime.dwHighDateTime == b.ftCreationTime.dwHighDateTime;
}

CString FullPath(const char* path)
{
    char szFull[MAX_PATH];
    DWORD n = GetFullPathName(path, MAX_PATH, szFull, nullptr);
    // For a buffer that is too small the call returns the size needed, so n must be below MAX_PATH
    // too; otherwise the path is kept as given.
    return n > 0 && n < MAX_PATH ? CString(szFull) : CString(path);
}
} // namespace

BOOL ReadScriptText(const char* path, CString& strText)
{
    strText.Empty();
    // Opening fails for a script that is missing or no regular file.
    CRTFILE* pFile = crt_fopen(path, "rt");
    if (!pFile)
        return FALSE;
    std::string text;
    char szLine[kLineSize];
    size_t len = 0;
    // A line longer than the buffer comes in several pieces, which the append joins again.
    while (crt_fgets(szLine, kLineSize, pFile, &len))
        text.append(szLine, len);
    // The loop ends alike at the end of the file and on an error, so the error flag must be asked
    // for before the file is closed.
    BOOL bReadError = crt_ferror(pFile);
    crt_fclose(pFile);
    CScriptMarks marks;
    if (bReadError || !FindScriptMarks(text.data(), text.size(), marks))
        return FALSE;
    strText = CString(text.substr(marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt));
    return TRUE;
}

// A script's text as it is now: read again unless its file looks as it did.
// Its version changes only when the text does.
const CScriptTexts::CText& CScriptTexts::Read(const std::string& strPath)
{
    // A std::map does not move its elements when others are added, so the pointers Prepare keeps
    // in m_entryTexts stay valid.
    CText& text = m_texts[strPath];
    // Version 0 means never read; the first read gives a number from 1 on, even when the script
    // gives no text.
    if (!m_bExpired && text.nVersion)
        return text;
    WIN32_FILE_ATTRIBUTE_DATA stamp = {};
    // The stamp is taken before the read: if the file changes in between, the old stamp no longer
    // fits and the next look reads it again.
    BOOL bFound = GetFileAttributesEx(strPath.c_str(), GetFileExInfoStandard, &stamp);
    if (text.nVersion && bFound && text.bFound && SameStamp(stamp, text.stamp))
        return text;
    CString strText;
    BOOL bText = ReadScriptText(strPath.c_str(), strText);
    // A file saved again with the same text gets its new stamp below but keeps its version, so no
    // shape is remade.
    if (!text.nVersion || bText != text.bText || strText != text.strText) {
        text.bText = bText;
        text.strText = strText;
        text.nVersion = ++m_nVersions;
    }
    text.bFound = bFound;
    text.stamp = stamp;
    if (text.strKey.IsEmpty())
        text.strKey = FullPath(strPath.c_str());
    return text;
}

BOOL CScriptTexts::Prepare(const CRunScripts& scripts, const CDigestStore* pDigests, std::mutex* pLock)
{
    try {
        const size_t nEntries = scripts.size();
        // A changed number of entries calls for linking again, even if the shapes that remain are
        // unchanged.
        BOOL bRemade = m_shapes.size() != nEntries;
        // The texts written before are copied only when the store changed.
        BOOL bDigests = bRemade || pDigests != m_pDigests || (pDigests && pDigests->Version() != m_nDigests);
        m_pDigests = pDigests;
        m_nDigests = pDigests ? pDigests->Version() : 0;
        m_shapes.resize(nEntries);
        m_keys.resize(nEntries);
        m_entryTexts.assign(nEntries, nullptr);
        for (size_t i = 0; i < nEntries; ++i) {
            const CRunScript& entry = scripts[i];
            std::string strPath = entry.File().str();
            const CText& text = Read(strPath);
            m_entryTexts[i] = &text;
            CScriptShape& shape = m_shapes[i];
            CShapeKey& key = m_keys[i];
            // A new key has version 0, which no text that was read has, so a new entry's shape is
            // made here.
            if (key.nVersion != text.nVersion || key.strPath != strPath ||
                key.strBeginMark != entry.m_strBeginMark || key.strEndMark != entry.m_strEndMark) {
                key.strPath = strPath;
                key.nVersion = text.nVersion;
                key.strBeginMark = entry.m_strBeginMark;
                key.strEndMark = entry.m_strEndMark;
                shape = CScriptShape();
                shape.m_strBeginMark = entry.m_strBeginMark;
                shape.m_strEndMark = entry.m_strEndMark;
                if (text.bText)
                    MakeScriptShape(text.strText, (size_t)text.strText.GetLength(), shape);
                bRemade = TRUE;
                // The fresh shape has lost its written texts, so they are copied again; the flag
                // stays set for the entries after it too.
                bDigests = TRUE;
            }
            if (!bDigests)
                continue;
            // The lock is held until the copy is made, because Find gives a pointer and not a
            // copy; it is released after each entry.
            std::unique_lock<std::mutex> lock;
            if (pDigests && pLock)
                lock = std::unique_lock<std::mutex>(*pLock);
            const std::vector<CTextDigest>* pWritten = pDigests ? pDigests->Find(text.strKey) : nullptr;
            if (pWritten)
                shape.m_written = *pWritten;
            else
                shape.m_written.clear();
        }
        m_bExpired = FALSE;
        // Each shape counts the begin marks of every entry in its text.
        if (bRemade)
            LinkShapes(m_shapes);
        return TRUE;
    } catch (...) {
        // Nothing half made is kept: the next Prepare starts from empty lists, and until it
        // succeeds Text and Key have no entries to look up.
        m_shapes.clear();
        m_keys.clear();
        m_entryTexts.clear();
        return FALSE;
    }
}
