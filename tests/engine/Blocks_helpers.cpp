/*
 * Feeds in-memory pages and scripts to the block finder and turns its results into text that tests
 * can compare. A script file is read in pieces, cut at its marks and made into a shape; the shapes
 * are linked as one list, and the page is searched with them. Rewrite then splices script texts
 * into the page at the byte offsets found. Block owners are indexes into the script list, so
 * shapes, scripts and names must keep the same order.
 */
#include "BlocksTest.h"

#include <gtest/gtest.h>

namespace {
// The pieces of a text as a text stream gives them, with the offset after each.
std::vector<std::pair<std::string, crt_fpos_t>> Pieces(const std::string& bytes)
{
    std::vector<std::pair<std::string, crt_fpos_t>> pieces;
    CMemoryLineSource source(bytes);
    const char* p = nullptr;
    size_t len = 0;
    crt_fpos_t pos = 0;
    // Each piece is copied because the source reuses its buffer on the next call. "x\r\n<a>\r\n"
    // gives "x\n" with offset 3 and "<a>\n" with offset 8.
    while (source.Next(&p, &len, &pos))
        pieces.emplace_back(std::string(p, len), pos);
    return pieces;
}
} // namespace

BOOL CMemoryLineSource::Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter)
{
    if (m_nAt >= m_bytes.size())
        return FALSE;
    m_piece.clear();
    // A piece holds at most 255 bytes after CR LF has become "\n". So 254 characters and CR LF fit
    // in one piece, while after 255 characters the line break comes as a piece of its own.
    while (m_piece.size() < 255 && m_nAt < m_bytes.size()) {
        char c = m_bytes[m_nAt];
        // Only a CR directly before LF is dropped; a lone CR stays data. m_nAt advances by two, so
        // positions still count the page's raw bytes.
        if (c == '\r' && m_nAt + 1 < m_bytes.size() && m_bytes[m_nAt + 1] == '\n') {
            m_piece += '\n';
            m_nAt += 2;
            break;
        }
        m_piece += c;
        ++m_nAt;
        if (c == '\n')
            break;
    }
    *ppData = m_piece.data();
    *pLen = m_piece.size();
    *pPosAfter = (crt_fpos_t)m_nAt;
    ++m_nReads;
    return TRUE;
}

TestScript MakeScript(const std::string& path, const std::string& file, const char* pszBegin,
                      const char* pszEnd)
{
    TestScript s;
    s.path = path;
    s.file = file;
    // The file as a text stream reads it.
    std::string read;
    for (const auto& piece : Pieces(file))
        read += piece.first;
    CScriptMarks marks;
    BOOL bMarks = FindScriptMarks(read.data(), read.size(), marks);
    // A null argument takes the mark found in the file; an empty string is kept as an empty mark.
    s.shape.m_strBeginMark = pszBegin ? pszBegin : marks.m_strBegin.c_str();
    s.shape.m_strEndMark = pszEnd ? pszEnd : marks.m_strEnd.c_str();
    if (bMarks) {
        // The mark offsets count bytes of the translated text, so they must cut read, not file.
        s.text = read.substr(marks.m_nBeginAt, marks.m_nEndAt - marks.m_nBeginAt);
        EXPECT_TRUE(MakeScriptShape(s.text.data(), s.text.size(), s.shape)) << path;
    }
    return s;
}

std::vector<CScriptShape> Shapes(const std::vector<TestScript>& scripts, const CDigestStore* pStore)
{
    std::vector<CScriptShape> shapes;
    for (const TestScript& s : scripts) {
        shapes.push_back(s.shape);
        const std::vector<CTextDigest>* pWritten = pStore ? pStore->Find(s.path.c_str()) : nullptr;
        if (pWritten)
            shapes.back().m_written = *pWritten;
    }
    // Linking needs the complete list, since a shape's inner begin lines are counted against the
    // marks of every entry.
    LinkShapes(shapes);
    return shapes;
}

CPageBlocks Find(const std::string& page, const std::vector<TestScript>& scripts, const CDigestStore* pStore,
                 BOOL bReplaceUnlike)
{
    CPageBlocks result;
    CMemoryLineSource source(page);
    EXPECT_TRUE(FindBlocks(source, Shapes(scripts, pStore), bReplaceUnlike, result));
    return result;
}

std::string Rewrite(const std::string& page, const std::vector<TestScript>& scripts, CDigestStore* pStore,
                    BOOL bReplaceUnlike, CPageBlocks* pFound)
{
    CPageBlocks found = Find(page, scripts, pStore, bReplaceUnlike);
    if (pFound)
        *pFound = found;
    const size_t nBreak = page.find('\n');
    // The page's first line break decides for all inserted text; a page without one gets CR LF.
    const bool bCrLf = nBreak == std::string::npos || (nBreak > 0 && page[nBreak - 1] == '\r');
    std::string out;
    size_t at = 0;
    bool bAny = false;
    for (const CFoundBlock& b : found.m_blocks) {
        // A skipped block does not move at, so its bytes are copied along with the page text that
        // follows.
        if (b.m_nOwner < 0 || !scripts[(size_t)b.m_nOwner].shape.m_bText)
            continue;
        const TestScript& s = scripts[(size_t)b.m_nOwner];
        out += page.substr(at, (size_t)b.m_posBegin - at);
        for (char c : s.text)
            out += c == '\n' && bCrLf ? std::string("\r\n") : std::string(1, c);
        at = (size_t)b.m_posEnd;
        bAny = true;
        // The search is already done, so this digest only affects later runs with the same store.
        if (pStore)
            pStore->Add(s.path.c_str(), s.shape.m_digest);
    }
    return bAny ? out + page.substr(at) : page;
}

std::string Describe(const CPageBlocks& found, const std::vector<std::string>& names, bool bPositions)
{
    auto name = [&](int n) { return n >= 0 && (size_t)n < names.size() ? names[(size_t)n] : "?"; };
    std::string out;
    for (const CFoundBlock& b : found.m_blocks) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(b.m_nBeginLine) + "-" + std::to_string(b.m_nEndLine) + " ";
        // An unlike block has an owner only when it is to be replaced; otherwise the likest script
        // is named.
        if (b.m_bUnlike)
            out += b.m_nOwner >= 0 ? "replaced unlike " + name(b.m_nOwner) : "unlike " + name(b.m_nLikest);
        else
            out += name(b.m_nOwner);
        if (bPositions)
            out += " @" + std::to_string(b.m_posBegin) + "-" + std::to_string(b.m_posEnd);
    }
    std::string events;
    for (const CBlockEvent& e : found.m_events) {
        if (!events.empty())
            events += "; ";
        switch (e.m_kind) {
        case BLOCK_EVENT_UNLIKE:
            events += "unlike " + std::to_string(e.m_nLine) + " " + name(e.m_nEntry);
            break;
        case BLOCK_EVENT_UNCLOSED:
            events += "unclosed " + std::to_string(e.m_nLine) + " " + name(e.m_nEntry);
            break;
        case BLOCK_EVENT_BEGIN_IGNORED:
            events += "ignored " + std::to_string(e.m_nLine) + " " + name(e.m_nEntry) + " in " +
                      std::to_string(e.m_nBlockLine) + " " + name(e.m_nBlockEntry);
            break;
        }
    }
    int nUnlike = 0;
    for (const CFoundBlock& b : found.m_blocks)
        nUnlike += b.m_bUnlike ? 1 : 0;
    // The count shows up only when it disagrees with the blocks' flags, which makes a comparison
    // with the expected string fail.
    if (nUnlike != found.m_nUnlike)
        out += " (count " + std::to_string(found.m_nUnlike) + ")";
    return events.empty() ? out : out + " | " + events;
}
