/*
 * Runs the block finder and a block update on pages held in memory. A page is cut into pieces by
 * one line source for both finding and rewriting, so the byte offset after a piece names the same
 * piece in both. Scripts are turned into marks, text and shape, joined by path with the digests
 * stored for them, and handed to the finder, whose entry numbers are indexes into the same script
 * list. A rewrite finds first, then walks the page again and records what it writes, so that a
 * later call with the same store knows those texts.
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
    // The bytes are copied because p points into a buffer that the next call overwrites.
    while (source.Next(&p, &len, &pos))
        pieces.emplace_back(std::string(p, len), pos);
    return pieces;
}
} // namespace

// Ends a piece after a line break, after 255 bytes or at the end of the data. "ab\r\ncd" gives
// "ab\n" with offset 4, then "cd" with offset 6. The data pointer holds only until the next call.
BOOL CMemoryLineSource::Next(const char** ppData, size_t* pLen, crt_fpos_t* pPosAfter)
{
    // A piece is never empty, so callers may look at its first and last byte unchecked.
    if (m_nAt >= m_bytes.size())
        return FALSE;
    m_piece.clear();
    while (m_piece.size() < 255 && m_nAt < m_bytes.size()) {
        char c = m_bytes[m_nAt];
        // The pair takes two bytes of the page but one of the piece, so offsets must come from
        // m_nAt and not from summed piece lengths. A CR without LF stays as it is.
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

// Takes marks and text from the pieces that start with "<". Marks passed in replace only the
// marks; the text is still cut from the file by those pieces.
TestScript MakeScript(const std::string& path, const std::string& file, const char* pszBegin,
                      const char* pszEnd)
{
    TestScript s;
    s.path = path;
    s.file = file;
    std::vector<std::pair<std::string, crt_fpos_t>> pieces = Pieces(file);
    // With a single "<" piece nLast stays -1: the end mark is then empty unless given, and neither
    // text nor shape is made.
    int nFirst = -1, nLast = -1;
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (pieces[i].first[0] != '<')
            continue;
        if (nFirst < 0)
            nFirst = (int)i;
        else
            nLast = (int)i;
    }
    s.shape.m_strBeginMark = pszBegin ? pszBegin : nFirst >= 0 ? pieces[(size_t)nFirst].first.c_str() : "";
    s.shape.m_strEndMark = pszEnd ? pszEnd : nLast >= 0 ? pieces[(size_t)nLast].first.c_str() : "";
    if (nLast >= 0) {
        // From the begin-mark line through the end of the end mark's line,
        // ended by one line break.
        size_t nEnd = (size_t)nLast;
        // The end mark may be only the first 255 bytes of a longer line, so the rest of that line
        // is added.
        while (pieces[nEnd].first.back() != '\n' && nEnd + 1 < pieces.size())
            ++nEnd;
        for (size_t i = (size_t)nFirst; i <= nEnd; ++i)
            s.text += pieces[i].first;
        // A file ending in "</b>" gets a text ending in "</b>\n", while its end mark stays "</b>".
        // Rewrite relies on this break when it cuts off the text's last character.
        if (s.text.back() != '\n')
            s.text += '\n';
        EXPECT_TRUE(MakeScriptShape(s.text.data(), s.text.size(), s.shape)) << path;
    }
    return s;
}

// Keeps the order of scripts, since the finder's owner numbers index both lists. Digests go into
// the copies, so the scripts themselves don't change between runs.
std::vector<CScriptShape> Shapes(const std::vector<TestScript>& scripts, const CDigestStore* pStore)
{
    std::vector<CScriptShape> shapes;
    for (const TestScript& s : scripts) {
        shapes.push_back(s.shape);
        const std::vector<CTextDigest>* pWritten = pStore ? pStore->Find(s.path.c_str()) : nullptr;
        if (pWritten)
            shapes.back().m_written = *pWritten;
    }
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

// Expects bare line feeds: a CR LF passed in would become CR CR LF.
std::string CrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

std::string Rewrite(const std::string& page, const std::vector<TestScript>& scripts, CDigestStore* pStore,
                    BOOL bReplaceUnlike, CPageBlocks* pFound)
{
    // Finding comes before anything is recorded, so texts written in this run can't affect its own
    // blocks.
    CPageBlocks found = Find(page, scripts, pStore, bReplaceUnlike);
    if (pFound)
        *pFound = found;
    const std::vector<CFoundBlock>& blocks = found.m_blocks;
    // A block owned by a script without a text has nothing to be replaced with and is left like an
    // unowned one.
    auto replaced = [&](const CFoundBlock& b) {
        return b.m_nOwner >= 0 && scripts[(size_t)b.m_nOwner].shape.m_bText;
    };
    bool bAny = false;
    for (const CFoundBlock& b : blocks)
        bAny = bAny || replaced(b);
    // Returns the page's own bytes, so bare line feeds survive here, while one replaced block
    // turns every line break of the page into CR LF.
    if (!bAny)
        return page;
    // As pass 2 of the rewrite: a piece is dropped only when every block it
    // belongs to is replaced. A piece that closes one block and begins the
    // next parts just after the first place of the closing end mark: its
    // head goes with the first block (whose text then ends without its line
    // break), its tail with the next. When nothing follows that mark, the
    // text of the block closing there comes first and the piece is kept if
    // the next block is.
    std::string out;
    // nCur is the block now open or the next to come; bInside says which. The walk relies on the
    // blocks being in page order.
    size_t nCur = 0;
    bool bInside = false;
    for (const auto& piece : Pieces(page)) {
        bool bCovered = bInside;
        bool bKeep = bInside && !replaced(blocks[nCur]);
        const CFoundBlock* pEnding = nullptr;
        // Loops because one piece can close a block and begin the next.
        while (nCur < blocks.size()) {
            const CFoundBlock& b = blocks[nCur];
            if (!bInside) {
                if (piece.second != b.m_posBegin)
                    break;
                bInside = true;
                bCovered = true;
                // A piece shared with a block that stays must be kept even if the other block is
                // replaced.
                bKeep = bKeep || !replaced(b);
            }
            if (piece.second != b.m_posEnd)
                break;
            bInside = false;
            pEnding = &blocks[nCur++];
        }
        // Set only when the open block began at this very piece, not at an earlier one.
        const CFoundBlock* pBeginning =
            bInside && nCur < blocks.size() && blocks[nCur].m_posBegin == piece.second ? &blocks[nCur]
                                                                                       : nullptr;
        // Recording happens on each call, so this is called once per replaced block, at its
        // closing piece.
        auto text = [&](const CFoundBlock& b) -> const std::string& {
            const TestScript& s = scripts[(size_t)b.m_nOwner];
            if (pStore)
                pStore->Add(s.path.c_str(), s.shape.m_digest);
            return s.text;
        };
        size_t nPart = piece.first.size();
        if (pEnding && pBeginning) {
            // An unlike block left in place has no owner; its end was set by its first closer,
            // whose mark is used to part the piece.
            int nCloser = pEnding->m_nOwner >= 0 ? pEnding->m_nOwner : pEnding->m_nFirstCloser;
            std::string end = (LPCTSTR)scripts[(size_t)nCloser].shape.m_strEndMark;
            size_t at = end.empty() ? std::string::npos : piece.first.find(end);
            // For "</b> <a>\n" closed by "</b>" nPart is 4: head "</b>", tail " <a>\n". An end
            // mark with a line break reaches the piece's end, so nothing is parted.
            if (at != std::string::npos)
                nPart = at + end.size();
        }
        if (nPart < piece.first.size()) {
            if (replaced(*pEnding)) {
                const std::string& t = text(*pEnding);
                // Without its last line break the text runs on into the tail, giving "</b> <a>\n"
                // on one line again.
                out += t.substr(0, t.size() - 1);
            } else {
                out += piece.first.substr(0, nPart);
            }
            // If the next block is replaced, the tail is dropped, as that block's text is written
            // where it closes.
            if (!replaced(*pBeginning))
                out += piece.first.substr(nPart);
            continue;
        }
        // Goes before the piece itself, which is still kept when it begins a block that stays.
        if (pEnding && replaced(*pEnding))
            out += text(*pEnding);
        if (!bCovered || bKeep)
            out += piece.first;
    }
    return CrLf(out);
}

std::string Describe(const CPageBlocks& found, const std::vector<std::string>& names, bool bPositions)
{
    auto name = [&](int n) { return n >= 0 && (size_t)n < names.size() ? names[(size_t)n] : "?"; };
    std::string out;
    for (const CFoundBlock& b : found.m_blocks) {
        if (!out.empty())
            out += "; ";
        out += std::to_string(b.m_nBeginLine) + "-" + std::to_string(b.m_nEndLine) + " ";
        // A block left unlike has no owner to name, so its first closer is shown.
        if (b.m_bUnlike)
            out +=
                b.m_nOwner >= 0 ? "replaced unlike " + name(b.m_nOwner) : "unlike " + name(b.m_nFirstCloser);
        else
            out += name(b.m_nOwner);
        if (bPositions)
            out += " @" + std::to_string(b.m_posBegin) + "-" + std::to_string(b.m_posEnd) + " first " +
                   name(b.m_nFirstCloser);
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
    // The finder's total is shown only if it differs from the flags, so a wrong count makes
    // compared descriptions differ.
    if (nUnlike != found.m_nUnlike)
        out += " (count " + std::to_string(found.m_nUnlike) + ")";
    return events.empty() ? out : out + " | " + events;
}

// Expects at least two lines; the lines between keep their indentation.
std::string FlushLeft(const std::string& file)
{
    size_t first = file.find('\n');
    // Starting at size - 2 skips a final line break. In "  <s>\nx\n  </s>\n", 15 bytes long, the
    // search from 13 finds the break at 7, and the last line starts at 8.
    size_t last = file.rfind('\n', file.size() - 2);
    std::string head = file.substr(0, first + 1), body = file.substr(first + 1, last - first),
                tail = file.substr(last + 1);
    head.erase(0, head.find_first_not_of(" \t"));
    tail.erase(0, tail.find_first_not_of(" \t"));
    return head + body + tail;
}
