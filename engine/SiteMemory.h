// CSiteMemory: what the system remembers of a site kept with a site file,
// in the folder ".mosaiker" beside it, so that it travels with the site in
// version control: the digests of the texts written from each script
// (scripts.txt), and, per page and block, the digest of the text last
// written there (pages.txt), which tells a block edited by hand since.
//
// Both are text, one record a line, sorted, so that two checkouts' memories
// merge line by line: scripts.txt "<script>\t<time>\t<digest>\t<inner lines>",
// pages.txt "<page>\t<script>\t<n>\t<time>\t<digest>\t<inner lines>", each
// after a first line that names the file. Paths are relative to the site's
// folder ("../" for a script outside it), escaped as the report prints names
// (\\, \t, \n, \r, \ooo); a time is "YYYY-MM-DDTHH:MM:SSZ"; n counts the
// blocks of that script in the page from 0. One block may have several
// records after a merge: each of their texts was written there. A line of
// another form is damage: named by file and line, kept aside before the
// file is written again, never dropped unseen.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Afx.h"
#include "Blocks.h"

class CDigestStore;

// Paths as the site's memory and the site file hold them.
// The path made absolute against the working folder, "." and ".." resolved
// as text; the path itself when that fails.
CString AfxSiteFullPath(const char* path);
// strPath (absolute, lexical) relative to the folder strRoot (absolute,
// with its separator): "a/b.html" inside it, "../x/y.js" outside.
CString AfxSiteRelative(const CString& strPath, const CString& strRoot);
// Whether the absolute path lies inside the absolute folder (with separator).
BOOL AfxSiteIsInside(const CString& strPath, const CString& strRoot);
// "2026-12-22T09:03:37Z" for the time t, in UTC.
std::string AfxSiteTime(long long t);
// A digest as the memory writes it (64 lower-case hex digits), and back
// with its count of lines; FALSE for anything else.
std::string AfxDigestHex(const CTextDigest& digest);
BOOL AfxParseDigestHex(const std::string& hex, int nLines, CTextDigest& digest);

// A block's text as the run leaves it in a page, told to the memory once the
// page holds it.
struct CBlockWritten {
    CString m_strScript;  // the script's key in the run (its absolute path)
    int m_nIndex = 0;     // among that script's blocks in the page, from 0
    CTextDigest m_digest; // of the text it holds now
    BOOL m_bKept = FALSE; // left as it was: its record, if any, stays as it is
    // The text it holds now, its inner lines each ended by "\n" (null when
    // kept): kept beside the record, so that the text last written can be shown.
    std::shared_ptr<const std::string> m_pText;
};

class CSiteMemory {
public:
    static const char* const kFolderName;  // ".mosaiker"
    static const char* const kScriptsFile; // "scripts.txt"
    static const char* const kPagesFile;   // "pages.txt"
    // The texts the records of pages.txt name, one file each, named by the
    // digest in hex and ".text", holding the inner lines each ended by "\n" (so that
    // its SHA-256 is its name): only those some record names are kept.
    static const char* const kTextsFolder; // "texts"
    enum { kPerScript = 16, kMaxDamageNamed = 20 };

    struct CRecord {
        CTextDigest m_digest;
        std::string m_strTime;
    };
    struct CDamage {
        CString m_strFile;
        int m_nLine = 0;
    };

    // Reads the memory of the site whose folder is strSiteFolder (as the
    // run walks it, with its separator). Missing files are an empty memory.
    // FALSE when a file is there but cannot be read (or is a link):
    // m_strError names it and why. Damaged lines are listed (Damage).
    BOOL Load(const CString& strSiteFolder);
    const CString& Folder() const { return m_strFolder; }
    CString m_strError;
    // The damaged lines, the first kMaxDamageNamed of them, and how many.
    const std::vector<CDamage>& Damage() const { return m_damage; }
    int DamagedLines() const { return m_nDamaged; }
    // Each file with damaged lines is kept beside as "<file>.damaged" (or
    // the first free ".damagedN") and written anew with its good lines;
    // strKept names the copies. FALSE (m_strError) when one cannot be.
    BOOL KeepDamaged(CString& strKept);

    // The texts written from each script, into the run's store under the
    // scripts' keys there (their absolute paths), oldest first.
    void FillStore(CDigestStore& store) const;
    // The records of the text last written into the block nIndex of the
    // script (its key in the run) in the page (its path as walked); FALSE
    // when there is none. Safe beside other readers while the run goes:
    // what the run tells (SetPage) is kept apart until Save.
    BOOL FindBlock(const CString& strPagePath, const CString& strScript, int nIndex,
                   std::vector<CRecord>& found) const;
    // The newest time of records, its date alone ("2026-12-22").
    static CString Since(const std::vector<CRecord>& records);

    // The page (its path as walked) holds these blocks now, put in place at
    // the time strTime: its records become theirs.
    void SetPage(const CString& strPagePath, const std::vector<CBlockWritten>& blocks,
                 const std::string& strTime);
    // The page was seen by the run: a full run forgets the pages it did not see.
    void SeePage(const CString& strPagePath);
    // Writes what changed: the texts the store was given since it was
    // filled (its added ones, at strTime), the pages told, and with
    // bForgetUnseen the pages not seen dropped. Through the safe save,
    // never through a link; a README is put beside them the first time.
    // FALSE (m_strError) when a file could not be written.
    BOOL Save(const CDigestStore& store, const std::string& strTime, BOOL bForgetUnseen);

    // The text with the digest as the memory of the site whose folder is
    // strSiteFolder keeps it, its inner lines each ended by "\n". FALSE when it
    // keeps none (a memory written before it kept texts), or the file is
    // not that text (*pDamaged then TRUE), or is reached through a link.
    static BOOL ReadText(const CString& strSiteFolder, const CTextDigest& digest, std::string& text,
                         BOOL* pDamaged = nullptr);
    // The path of the file that keeps the text with the digest.
    static CString TextFile(const CString& strSiteFolder, const CTextDigest& digest);
    // The files of texts/ the last Save found damaged and kept beside
    // ("<digest>.damaged"), comma-separated; empty when none.
    const CString& TextsKept() const { return m_strTextsKept; }

    // Keys as the memory holds them.
    std::string ScriptKey(const CString& strScript) const;
    std::string PageKey(const CString& strPagePath) const;

private:
    struct CPageBlock {
        std::string strScript;
        int nIndex = 0;
        CRecord record;
    };
    typedef std::map<std::string, std::vector<CPageBlock>> CPages;
    typedef std::map<std::string, std::vector<CRecord>> CScripts;
    BOOL LoadFile(const char* name, BOOL bPages, CScripts& scripts, CPages& pages, std::string* pGood);
    std::string FormatScripts(const CScripts& scripts) const;
    std::string FormatPages(const CPages& pages) const;
    BOOL WriteFile(const char* name, const std::string& text);
    // Writes the texts told that the records of pages name and have no file
    // yet, and removes the files of texts no record names.
    BOOL SaveTexts(const CPages& pages);

    CString m_strFolder; // the site's folder as walked, with its separator
    CString m_strRoot;   // the same, absolute
    CString m_strMemory; // the memory's folder, with its separator
    CScripts m_scripts;  // script key -> its records, oldest first
    CPages m_pages;      // page key -> its blocks' records, as loaded
    std::map<std::string, std::vector<CPageBlock>> m_changed; // told by the run
    std::map<std::string, bool> m_seen;
    std::map<std::string, std::shared_ptr<const std::string>> m_newTexts; // by digest in hex, told by the run
    std::vector<CDamage> m_damage;
    int m_nDamaged = 0;
    CString m_strTextsKept;
    std::map<std::string, std::string> m_goodText; // file name -> its good lines, for KeepDamaged
};
