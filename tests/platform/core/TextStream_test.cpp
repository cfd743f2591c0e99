// Text streams: Windows text-mode reading and writing, opening rules, the
// file operations around a rewrite, and injected failures.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Error.h"
#include "Fault.h"
#include "TestUtil.h"
#include "TextStream.h"

using namespace std::string_literals;

namespace {
// Put into the last error before a call, so that an error the call sets can be told from one it
// leaves alone. Several tests also expect a successful call to leave this value in place.
const DWORD kSentinel = 0xDEADBEEF;

// AfxInjectFault takes no stream, so a fault left pending by one test could strike another test's
// file calls. Clearing on both sides keeps the tests independent, also when an ASSERT has ended a
// test early.
class TextStreamTest : public ::testing::Test {
protected:
    void SetUp() override { AfxClearFaults(); }
    void TearDown() override { AfxClearFaults(); }

    TempDir m_dir;
};

// The lowest free descriptor: equal before an open and after its close
// exactly when the close released the descriptor.
int LowestFreeFd()
{
    // dup gives the lowest unused number, so the number of the copy is the answer. Closing the
    // copy at once leaves the descriptors as they were.
    int fd = dup(STDERR_FILENO);
    if (fd >= 0)
        close(fd);
    return fd;
}

std::string Repeat(char c, size_t n)
{
    return std::string(n, c);
}

// The reference for text-mode reading, kept apart from the stream code it checks. A CR goes only
// when an LF stands right behind it, so "c\r\r\n" gives "c\r\n", and a CR as the last byte stays
// because of the bounds check.
std::string FromCrlf(const std::string& raw)
{
    std::string out;
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            out += raw[i];
    return out;
}

// --- Reading ---------------------------------------------------------------

struct Piece {
    std::string bytes;
    crt_fpos_t pos; // after the piece
};

struct ReadCase {
    const char* name;
    std::string raw;
    // The size given to crt_fgets, which counts the terminating NUL: 256 allows pieces of up to
    // 255 bytes.
    int size;
    std::vector<Piece> pieces;
};

TEST_F(TextStreamTest, ReadsPiecesAsTheWindowsRuntime)
{
    // One byte less than a full piece and exactly a full piece at size 256, to put CR and LF on
    // either side of the limit.
    const std::string x254 = Repeat('x', 254), x255 = Repeat('x', 255);
    // Positions count file bytes, while pieces hold text bytes. The 600-byte line shows it: two
    // pieces of 255 end at 255 and 510, then 89 'x' and the "\n" make 90 text bytes, but the
    // position moves by 91 to 601 because the line break takes two bytes in the file. A CR LF that
    // ends a full piece likewise counts as one byte of room: 254 'x' and "\n" fill the 255, at
    // position 256.
    const ReadCase cases[] = {
        {"CR LF reads as LF", "ab\r\ncd\r\n", 256, {{"ab\n", 4}, {"cd\n", 8}}},
        {"lone CR and lone LF stay", "a\rb\nc\r\r\n", 256, {{"a\rb\n", 4}, {"c\r\n", 8}}},
        {"Ctrl+Z is data",
         "a\x1a"
         "b\r\n\x1a",
         256,
         {{"a\x1a"
           "b\n",
           5},
          {"\x1a", 6}}},
        {"NUL is data", "a\0b\r\nc\0"s, 256, {{"a\0b\n"s, 5}, {"c\0"s, 7}}},
        {"last line without a line break", "x\r\ny", 256, {{"x\n", 3}, {"y", 4}}},
        {"CR as the last byte", "a\r", 256, {{"a\r", 2}}},
        {"empty lines", "\r\n\r\n", 256, {{"\n", 2}, {"\n", 4}}},
        {"600-byte line",
         Repeat('x', 599) + "\r\n",
         256,
         {{x255, 255}, {x255, 510}, {Repeat('x', 89) + "\n", 601}}},
        {"CR LF after a full piece", x255 + "\r\nz", 256, {{x255, 255}, {"\n", 257}, {"z", 258}}},
        {"CR LF ending a full piece", x254 + "\r\n", 256, {{x254 + "\n", 256}}},
        {"lone CR ending a full piece", x254 + "\r\r\n", 256, {{x254 + "\r", 255}, {"\n", 257}}},
        {"LF right after a full piece", x255 + "\n", 256, {{x255, 255}, {"\n", 256}}},
        {"size 2", "ab\r\n", 2, {{"a", 1}, {"b", 2}, {"\n", 4}}},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir / "page.htm";
        WriteFileBytes(path, c.raw);
        CRTFILE* f = crt_fopen(path.c_str(), "rt");
        ASSERT_NE(f, nullptr);
        // A start value that differs from the expected 0, so the check shows that crt_fgetpos
        // stored a position.
        crt_fpos_t pos = -1;
        ASSERT_EQ(crt_fgetpos(f, &pos), 0);
        EXPECT_EQ(pos, 0);
        for (const Piece& p : c.pieces) {
            // One byte more than crt_fgets is told about. After a full piece of 255 bytes the
            // terminator is at index 255, and the check of buf[len + 1] looks at index 256, which
            // exists only because of this extra byte.
            std::vector<char> buf((size_t)c.size + 1, '\xFF');
            size_t len = 9999;
            // The length comes back through len because a piece may hold NUL bytes, where strlen
            // would stop too early.
            ASSERT_EQ(crt_fgets(buf.data(), c.size, f, &len), buf.data());
            ASSERT_EQ(std::string(buf.data(), len), p.bytes);
            EXPECT_EQ(buf[len], '\0');
            EXPECT_EQ(buf[len + 1], '\xFF') << "wrote past the terminator";
            ASSERT_EQ(crt_fgetpos(f, &pos), 0);
            EXPECT_EQ(pos, p.pos) << "after piece " << p.bytes.size();
        }
        char buf[256];
        // After the last piece the result is null with no error set, which is how a plain end of
        // file differs from a failed read.
        EXPECT_EQ(crt_fgets(buf, c.size, f), nullptr);
        EXPECT_EQ(crt_ferror(f), 0);
        EXPECT_EQ(crt_fclose(f), 0);
    }
}

// A CR LF pair may be split by any refill of the read buffer. Lines of one
// shape, shifted by every pad shorter than a line, put the pair across every
// possible buffer boundary: once with the CR alone left in the buffer, once
// with a line's text before it.
TEST_F(TextStreamTest, CrLfAcrossBufferRefillsReadsAsOneLineBreak)
{
    for (const std::string line : {"\r\n", "ab\r\n"}) {
        // About 300 KB for both shapes: 153600 lines of two bytes or 76800 of four. That is
        // several times the 64 KB at which the rewind test expects a file to stop fitting in the
        // buffer.
        const size_t nLines = 300 * 1024 / line.size();
        // Both line sizes are even, so without a pad the pairs would keep the same place relative
        // to an even buffer boundary. With "ab\r\n" and pad 1, the CR is at offset 4 and the LF at
        // 5 in the first line; pad 3 puts them at 5 and 6. Together the pads reach each alignment
        // a line can have.
        for (size_t pad = 0; pad < line.size(); ++pad) {
            SCOPED_TRACE("line of " + std::to_string(line.size()) + ", pad " + std::to_string(pad));
            const std::string path = m_dir / "pairs.htm";
            std::string raw = Repeat('p', pad);
            for (size_t i = 0; i < nLines; ++i)
                raw += line;
            WriteFileBytes(path, raw);
            CRTFILE* f = crt_fopen(path.c_str(), "rt");
            ASSERT_NE(f, nullptr);
            const std::string text = line.substr(0, line.size() - 2) + "\n";
            char buf[256];
            size_t len = 0;
            // The pad is read as part of the first line, so the expected position starts behind it
            // and then grows by the file size of a line, two bytes for its line break, not by the
            // length of the text read.
            crt_fpos_t pos = 0, expected = (crt_fpos_t)pad;
            for (size_t i = 0; i < nLines; ++i) {
                ASSERT_NE(crt_fgets(buf, sizeof buf, f, &len), nullptr) << "line " << i;
                ASSERT_EQ(std::string(buf, len), (i == 0 ? Repeat('p', pad) : "") + text) << "line " << i;
                expected += (crt_fpos_t)line.size();
                ASSERT_EQ(crt_fgetpos(f, &pos), 0);
                ASSERT_EQ(pos, expected) << "line " << i;
            }
            EXPECT_EQ(crt_fgets(buf, sizeof buf, f), nullptr);
            EXPECT_EQ(crt_fclose(f), 0);
        }
    }
}

// A page read piece by piece and written back piece by piece comes back
// byte for byte, and every position lies just after the bytes read.
TEST_F(TextStreamTest, CopyLineByLineKeepsEveryByte)
{
    // A fixed seed, so a failing run can be repeated with the same input.
    std::mt19937 rng(20240229);
    std::string raw;
    // No case adds an LF without a CR before it. The copy depends on this: a lone LF would read as
    // "\n" and be written as CR LF, and the output could not equal the input. Lone CRs are fine,
    // also directly before a CR LF, where "\r\r\n" reads as "\r\n" and is written as "\r\r\n"
    // again.
    while (raw.size() < 400 * 1024) {
        switch (rng() % 8) {
        case 0:
            raw += "\r\n";
            break;
        case 1:
            raw += '\r';
            break;
        case 2:
            raw += '\0';
            break;
        case 3:
            raw += '\x1a';
            break;
        case 4:
            raw += Repeat('L', rng() % 700); // lines longer than a piece
            break;
        default:
            raw += Repeat((char)('a' + rng() % 26), rng() % 40);
        }
    }
    // rawAfter[t]: the file offset just after the byte that gave the t-th byte read.
    std::vector<crt_fpos_t> rawAfter{0};
    // Follows the same rule as FromCrlf. For "a\r\nb" the table becomes 0, 1, 3, 4: after the two
    // text bytes "a\n" the file offset is 3, as the skipped CR adds no entry of its own.
    for (size_t i = 0; i < raw.size(); ++i)
        if (!(raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n'))
            rawAfter.push_back((crt_fpos_t)i + 1);

    const std::string in = m_dir / "page.htm", out = m_dir / "page.tmp";
    WriteFileBytes(in, raw);
    CRTFILE* fin = crt_fopen(in.c_str(), "rt");
    CRTFILE* fout = crt_fopen(out.c_str(), "wxt");
    ASSERT_NE(fin, nullptr);
    ASSERT_NE(fout, nullptr);
    char buf[256];
    size_t len = 0, total = 0;
    std::string text;
    // A piece may end without "\n" only if it is full or is the last one. The flag remembers a
    // short piece, and the assert at the top of the loop fails if another piece follows it.
    bool lastWasShort = false;
    while (crt_fgets(buf, sizeof buf, fin, &len)) {
        ASSERT_FALSE(lastWasShort) << "a piece without a line break before the end, at " << total;
        ASSERT_GE(len, 1u);
        ASSERT_LE(len, 255u);
        lastWasShort = len < 255 && buf[len - 1] != '\n';
        text.append(buf, len);
        // Must be updated before the position check, which uses it as the index into rawAfter.
        total += len;
        crt_fpos_t pos = 0;
        ASSERT_EQ(crt_fgetpos(fin, &pos), 0);
        ASSERT_EQ(pos, rawAfter[total]) << "after " << total << " bytes read";
        ASSERT_EQ(crt_fwrite(buf, len, fout), len);
    }
    EXPECT_EQ(crt_ferror(fin), 0);
    EXPECT_EQ(crt_fclose(fin), 0);
    EXPECT_EQ(crt_fclose(fout), 0);
    // Compared inside EXPECT_TRUE so that a failure does not print some 400 KB of bytes.
    EXPECT_TRUE(text == FromCrlf(raw));
    EXPECT_TRUE(ReadFileBytes(out) == raw);
}

TEST_F(TextStreamTest, RewindReadsFromTheStartAgain)
{
    const std::string path = m_dir / "page.htm";
    WriteFileBytes(path, "one\r\ntwo\r\n");
    CRTFILE* f = crt_fopen(path.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    char buf[256];
    // Reads up to the end of the file, so the rewind has to undo the end state as well as move the
    // position.
    while (crt_fgets(buf, sizeof buf, f)) {
    }
    crt_rewind(f);
    crt_fpos_t pos = -1;
    ASSERT_EQ(crt_fgetpos(f, &pos), 0);
    EXPECT_EQ(pos, 0);
    ASSERT_NE(crt_fgets(buf, sizeof buf, f), nullptr);
    EXPECT_STREQ(buf, "one\n");
    ASSERT_EQ(crt_fgetpos(f, &pos), 0);
    // "one" and its CR LF take five bytes in the file, though only four were read as text.
    EXPECT_EQ(pos, 5);
    EXPECT_EQ(crt_fclose(f), 0);
}

// A file that fits in the stream's buffer is read again from it, so a read
// failing then cannot touch it; a larger file is read from the file again,
// every byte of it.
TEST_F(TextStreamTest, RewindReadsAgainFromTheBufferOrTheFile)
{
    const std::string path = m_dir / "page.htm";
    // The two middle sizes stand on either side of the limit: 64 KB less one byte still fits in
    // the buffer, 64 KB exactly does not.
    for (size_t size : {(size_t)1000, (size_t)64 * 1024 - 1, (size_t)64 * 1024, (size_t)200 * 1024}) {
        SCOPED_TRACE(size);
        std::string text;
        while (text.size() < size)
            text += "line " + std::to_string(text.size()) + "\r\n";
        text.resize(size);
        WriteFileBytes(path, text);
        // Binary mode keeps the CRs, so what is read can be compared with the file's bytes
        // directly.
        CRTFILE* f = crt_fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        char buf[256];
        std::string first, second;
        size_t len = 0;
        while (crt_fgets(buf, sizeof buf, f, &len))
            first.append(buf, len);
        crt_rewind(f);
        // Armed after the first pass, so it strikes the first read from the file in the second
        // pass. A small file needs no such read, and the fault then stays pending until it is
        // cleared below.
        AfxInjectFault(AFX_FAULT_READ, 1, EIO);
        while (crt_fgets(buf, sizeof buf, f, &len))
            second.append(buf, len);
        bool bFits = size < 64 * 1024;
        AfxClearFaults();
        EXPECT_EQ(text, first);
        // For a larger file the very first read fails, so nothing at all comes back and the stream
        // reports an error. Nothing from the old buffer may be passed off as the start of the
        // file.
        EXPECT_EQ(bFits ? text : std::string(), second);
        EXPECT_EQ(bFits ? 0 : 1, crt_ferror(f));
        if (!bFits) {
            // A failed read must not spoil the stream for good: after another rewind the whole
            // text can be read.
            crt_rewind(f);
            second.clear();
            while (crt_fgets(buf, sizeof buf, f, &len))
                second.append(buf, len);
            EXPECT_EQ(text, second);
        }
        EXPECT_EQ(crt_fclose(f), 0);
    }
}

// A binary stream reads the bytes as they are; crt_fread reads as many as
// asked for, in a text stream with CR LF as "\n". A file of a few read
// buffers, with a CR LF across every refill, comes back whole either way.
TEST_F(TextStreamTest, BinaryStreamAndFreadReadTheWholeFile)
{
    std::string raw;
    // Every third record, starting with 0, ends in CR CR LF, so a lone CR before a pair is tested
    // too. The explicit length 2 is needed because the literal after it starts with a NUL.
    for (int i = 0; raw.size() < 200 * 1024; ++i)
        raw += std::to_string(i) + (i % 3 ? "\r\n" : "\r\r\n") + std::string("\0\x1a", 2);
    const std::string path = m_dir / "page.htm";
    WriteFileBytes(path, raw);
    const struct {
        const char* name;
        const char* mode;
        size_t chunk;
        std::string expected;
    } cases[] = {
        {"binary, 1 byte at a time", "rb", 1, raw},
        {"binary, 4 KB at a time", "rb", 4096, raw},
        {"binary, more than a buffer", "rb", 100 * 1024, raw},
        {"text, odd size", "rt", 777, FromCrlf(raw)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CRTFILE* f = crt_fopen(path.c_str(), c.mode);
        ASSERT_NE(f, nullptr);
        std::string got;
        std::vector<char> buf(c.chunk);
        // A count below the chunk size does not end the loop, only 0 does, so the last, partly
        // filled chunk is taken too.
        while (size_t n = crt_fread(buf.data(), buf.size(), f))
            got.append(buf.data(), n);
        EXPECT_EQ(crt_ferror(f), 0);
        crt_fpos_t pos = 0;
        ASSERT_EQ(crt_fgetpos(f, &pos), 0);
        // Holds for the text stream as well, which hands out fewer bytes than the file has: the
        // position counts the CRs it dropped.
        EXPECT_EQ(pos, (crt_fpos_t)raw.size());
        EXPECT_EQ(crt_fclose(f), 0);
        EXPECT_TRUE(got == c.expected) << "read " << got.size() << " of " << c.expected.size();
    }
    // Lines of a binary stream end at LF and keep their CR.
    WriteFileBytes(path, "a\r\nb\rc\nd");
    CRTFILE* f = crt_fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    char line[256];
    size_t len = 0;
    std::vector<std::string> lines;
    while (crt_fgets(line, sizeof line, f, &len))
        lines.emplace_back(line, len);
    EXPECT_EQ(lines, (std::vector<std::string>{"a\r\n", "b\rc\n", "d"}));
    EXPECT_EQ(crt_fclose(f), 0);
}

// --- Writing ---------------------------------------------------------------

struct WriteCase {
    const char* name;
    std::vector<std::string> writes; // each through crt_fwrite
    std::string file;
};

TEST_F(TextStreamTest, WritesLineBreaksAsCrLf)
{
    std::string big, bigFile;
    for (int i = 0; i < 9000; ++i) { // several write buffers full
        // The line lengths vary so that full buffers end at different places in a line, in front
        // of a line break or inside its pair. The file comes to about 273 KB.
        std::string line = std::to_string(i) + Repeat('w', (size_t)(i % 50));
        big += line + "\n";
        bigFile += line + "\r\n";
    }
    // The file contents expected from a "wt" stream. A "\n" gets its CR whatever stands before it,
    // so text that already holds CR LF ends up with two CRs.
    const WriteCase cases[] = {
        {"LF becomes CR LF", {"a\nb"}, "a\r\nb"},
        {"CR LF gets another CR", {"a\r\n"}, "a\r\r\n"},
        {"lone CR stays", {"a\rb"}, "a\rb"},
        {"NUL and Ctrl+Z are data", {"x\0y\n"s, "\x1a\n"}, "x\0y\r\n\x1a\r\n"s},
        {"empty write", {"", "z"}, "z"},
        {"more than a buffer", {big}, bigFile},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The index of the case makes the name unique, which the O_EXCL open of the ".raw" file
        // below relies on.
        const std::string path = m_dir / (std::string("out") + std::to_string(&c - cases));
        CRTFILE* f = crt_fopen(path.c_str(), "wt");
        ASSERT_NE(f, nullptr);
        for (const std::string& w : c.writes)
            EXPECT_EQ(crt_fwrite(w.data(), w.size(), f), w.size());
        EXPECT_EQ(crt_fclose(f), 0);
        EXPECT_TRUE(ReadFileBytes(path) == c.file);

        // A "wb" stream on a descriptor writes the same pieces as they are.
        const std::string raw = path + ".raw";
        int fd = open(raw.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        // crt_fopen refuses the mode "wb", as the opening test shows, so a binary write stream is
        // made from an open descriptor.
        f = crt_fdopen(fd, "wb");
        ASSERT_NE(f, nullptr);
        std::string all;
        for (const std::string& w : c.writes) {
            EXPECT_EQ(crt_fwrite(w.data(), w.size(), f), w.size());
            all += w;
        }
        EXPECT_EQ(crt_fclose(f), 0);
        EXPECT_TRUE(ReadFileBytes(raw) == all);
    }
}

// The text-mode rule as a function: a "\n" goes in only with room for its
// CR LF, so text cut at any size puts together the same bytes.
TEST_F(TextStreamTest, TextToFileBytesFillsWhatFits)
{
    const struct {
        const char* name;
        std::string text;
        size_t size;
        // How many bytes of the text were used up. With "ab\n" and room for 3, the two letters go
        // in and one byte is left, too little for CR LF: taken is 2 and one byte of the buffer
        // stays unused. Room for 4 takes all three.
        size_t taken;
        std::string out;
    } cases[] = {
        {"all fits", "a\nb", 8, 3, "a\r\nb"},
        {"LF without room for its pair", "ab\n", 3, 2, "ab"},
        {"LF with exactly its room", "ab\n", 4, 3, "ab\r\n"},
        {"cut inside a run", "abcdef", 4, 4, "abcd"},
        {"LF first", "\n\nx", 2, 1, "\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out(c.size, '\xFF');
        size_t used = 999;
        EXPECT_EQ(AfxTextToFileBytes(c.text.data(), c.text.size(), &out[0], c.size, &used), c.taken);
        EXPECT_EQ(out.substr(0, used), c.out);
    }
    std::string text, file;
    for (int i = 0; i < 300; ++i) {
        text += std::string((size_t)(i % 7), 'x') + "\n";
        file += std::string((size_t)(i % 7), 'x') + "\r\n";
    }
    // 2 is the smallest size that works here. With room for one byte a "\n" would never be taken,
    // and the loop below would not advance.
    for (size_t size : {2, 3, 5, 64}) {
        SCOPED_TRACE(size);
        std::string got;
        std::vector<char> out(size);
        // The append stands in the loop's step, so it runs after the body has set used and before
        // the next test of at. The output of the last call is therefore added too.
        for (size_t at = 0, used = 0; at < text.size(); got.append(out.data(), used))
            at += AfxTextToFileBytes(text.data() + at, text.size() - at, out.data(), size, &used);
        EXPECT_EQ(got, file);
    }
}

// A stream that keeps LF line ends writes "\n" as LF, except after a CR of
// the text (across writes too): that pair reads back as the CR and the line
// break it was. Written with either line end, the text reads back the same.
TEST_F(TextStreamTest, LfLineEndsReadBackAsWritten)
{
    const std::string path = m_dir / "lf.txt";
    CRTFILE* f = crt_fopen(path.c_str(), "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(crt_setlineend(f, AFX_LINE_END_LF), 0);
    const std::string text = std::string("a\nb\r\nc\r", 7);
    EXPECT_EQ(crt_fwrite(text.data(), text.size(), f), text.size());
    // The first write ended in a CR, so the stream has to remember that byte: this leading "\n" is
    // written as CR LF, giving "c\r\r\n". The "\n" after the d follows no CR and stays a single
    // LF.
    EXPECT_EQ(crt_fwrite("\nd\n", 3, f), 3u);
    EXPECT_EQ(crt_fclose(f), 0);
    EXPECT_EQ(ReadFileBytes(path), "a\nb\r\r\nc\r\r\nd\n");
    f = crt_fopen(path.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    char buf[64];
    // Seven bytes of the first write and three of the second. Asking for 64 shows that no byte is
    // added in reading back.
    EXPECT_EQ(crt_fread(buf, sizeof buf, f), 10u);
    EXPECT_EQ(std::string(buf, 10), text + "\nd\n");
    EXPECT_EQ(crt_setlineend(f, AFX_LINE_END_LF), -1) << "a stream that reads writes no line end";
    crt_fclose(f);
}

TEST_F(TextStreamTest, FputsAndFlushallPushEveryStream)
{
    const std::string a = m_dir / "a", b = m_dir / "b";
    // The count rises by one for each stream opened here. Keeping the first value lets the test
    // check differences without assuming that no other stream is open.
    const int before = crt_flushall();
    CRTFILE* fa = crt_fopen(a.c_str(), "wt");
    CRTFILE* fb = crt_fopen(b.c_str(), "wxt");
    ASSERT_NE(fa, nullptr);
    ASSERT_NE(fb, nullptr);
    EXPECT_EQ(crt_fputs("alpha\n", fa), 0);
    EXPECT_EQ(crt_fputs("beta", fb), 0);
    EXPECT_EQ(ReadFileBytes(a), "") << "buffered until flushed";
    EXPECT_EQ(crt_flushall(), before + 2);
    EXPECT_EQ(ReadFileBytes(a), "alpha\r\n");
    EXPECT_EQ(ReadFileBytes(b), "beta");
    crt_fpos_t pos = 0;
    ASSERT_EQ(crt_fgetpos(fa, &pos), 0);
    EXPECT_EQ(pos, 7) << "a write stream's position counts the CR LF";
    EXPECT_EQ(crt_fclose(fa), 0);
    EXPECT_EQ(crt_fclose(fb), 0);
    // Closed streams must have left the list that crt_flushall goes through.
    EXPECT_EQ(crt_flushall(), before);
}

// --- Opening ---------------------------------------------------------------

struct OpenCase {
    const char* name;
    const char* path;
    const char* mode;
    DWORD error;
};

TEST_F(TextStreamTest, OpenFailuresGiveTheWindowsError)
{
    // The text "keep" lets the end of the test show that refused opens, with write modes among
    // them, did not empty an existing file.
    WriteFileBytes(m_dir / "file", "keep");
    WriteFileBytes(m_dir / "ro", "keep");
    ASSERT_EQ(chmod((m_dir / "ro").c_str(), 0444), 0);
    ASSERT_EQ(mkdir((m_dir / "dir").c_str(), 0755), 0);
    // An ordinary blocking open of a FIFO waits for the other end, and nobody opens it here. An
    // open that did so would hang the test instead of failing it.
    ASSERT_EQ(mkfifo((m_dir / "fifo").c_str(), 0644), 0);
    // A missing last name gives the file error, while a folder that is missing or is really a file
    // gives the path error. The mode cases name an existing file, so only the mode can be the
    // reason for their failure.
    const OpenCase cases[] = {
        {"missing file", "nofile", "rt", ERROR_FILE_NOT_FOUND},
        {"missing folder, read", "nodir/x", "rt", ERROR_PATH_NOT_FOUND},
        {"missing folder, write", "nodir/x", "wt", ERROR_PATH_NOT_FOUND},
        {"missing folder, new", "nodir/x", "wxt", ERROR_PATH_NOT_FOUND},
        {"file as a folder", "file/x", "rt", ERROR_PATH_NOT_FOUND},
        {"folder, read", "dir", "rt", ERROR_ACCESS_DENIED},
        {"folder, write", "dir", "wt", ERROR_ACCESS_DENIED},
        {"FIFO, read (returns at once)", "fifo", "rt", ERROR_ACCESS_DENIED},
        {"FIFO, write (returns at once)", "fifo", "wt", ERROR_ACCESS_DENIED},
        {"FIFO, binary read (returns at once)", "fifo", "rb", ERROR_ACCESS_DENIED},
        {"new file over an existing one", "file", "wxt", ERROR_FILE_EXISTS},
        {"read-only file, write", "ro", "wt", ERROR_ACCESS_DENIED},
        {"append mode", "file", "a", ERROR_INVALID_PARAMETER},
        {"update mode", "file", "r+", ERROR_INVALID_PARAMETER},
        {"binary mode", "file", "wb", ERROR_INVALID_PARAMETER},
        {"binary and text", "file", "rbt", ERROR_INVALID_PARAMETER},
    };
    for (const OpenCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinel);
        EXPECT_EQ(crt_fopen((m_dir / c.path).c_str(), c.mode), nullptr);
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(ReadFileBytes(m_dir / "file"), "keep");
    EXPECT_EQ(ReadFileBytes(m_dir / "ro"), "keep");
    EXPECT_FALSE(PathExists(m_dir / "nofile"));
}

TEST_F(TextStreamTest, NewFileIsOwnerOnlyAndWriteEmpties)
{
    // A known mask makes the mode check mean something: a file made with 0666 would come out as
    // 0644 and fail it. The mask belongs to the whole process, so it is put back before the first
    // ASSERT, which could leave the test.
    const mode_t oldMask = umask(022);
    const std::string fresh = m_dir / "fresh.tmp";
    CRTFILE* f = crt_fopen(fresh.c_str(), "wxt");
    umask(oldMask);
    ASSERT_NE(f, nullptr);
    struct stat st;
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(crt_fclose(f), 0);

    const std::string old = m_dir / "old.htm";
    // Longer than the new text on purpose. Without truncation the file would read "newvious text".
    WriteFileBytes(old, "previous text");
    f = crt_fopen(old.c_str(), "wt");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(crt_fputs("new", f), 0);
    EXPECT_EQ(crt_fclose(f), 0);
    EXPECT_EQ(ReadFileBytes(old), "new");
}

// --- Remove, rename, mode, links ------------------------------------------

TEST_F(TextStreamTest, ReadOnlyFilesCannotBeRemovedOrReplaced)
{
    const std::string ro = m_dir / "ro.htm", src = m_dir / "src.tmp", other = m_dir / "other.htm";
    WriteFileBytes(ro, "read-only");
    ASSERT_EQ(chmod(ro.c_str(), 0444), 0);
    WriteFileBytes(src, "new text");
    WriteFileBytes(other, "old text");

    SetLastError(kSentinel);
    // POSIX decides about removing and replacing by the rights on the folder, not by the mode of
    // the file. The Windows rule for read-only files therefore has to be applied by crt_remove and
    // crt_rename themselves.
    EXPECT_EQ(crt_remove(ro.c_str()), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    SetLastError(kSentinel);
    EXPECT_EQ(crt_rename(src.c_str(), ro.c_str()), -1);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_ACCESS_DENIED);
    EXPECT_EQ(ReadFileBytes(ro), "read-only");
    EXPECT_EQ(ReadFileBytes(src), "new text");

    // Replacing an existing file is allowed as long as that file is writable, which is the last
    // step of a rewrite through a temporary file.
    EXPECT_EQ(crt_rename(src.c_str(), other.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(other), "new text");
    EXPECT_FALSE(PathExists(src));
    EXPECT_EQ(crt_remove(other.c_str()), 0);
    EXPECT_FALSE(PathExists(other));

    // Missing names give the error of their context.
    const struct {
        const char* name;
        int (*call)(const std::string&);
        DWORD error;
    } calls[] = {
        {"remove a missing file", [](const std::string& d) { return crt_remove((d + "gone").c_str()); },
         ERROR_FILE_NOT_FOUND},
        {"remove in a missing folder",
         [](const std::string& d) { return crt_remove((d + "nodir/gone").c_str()); }, ERROR_PATH_NOT_FOUND},
        {"rename a missing file",
         [](const std::string& d) { return crt_rename((d + "gone").c_str(), (d + "x").c_str()); },
         ERROR_FILE_NOT_FOUND},
        {"rename into a missing folder",
         [](const std::string& d) { return crt_rename((d + "ro.htm").c_str(), (d + "nodir/x").c_str()); },
         ERROR_PATH_NOT_FOUND},
    };
    for (const auto& c : calls) {
        SCOPED_TRACE(c.name);
        SetLastError(kSentinel);
        EXPECT_EQ(c.call(m_dir.path()), -1);
        EXPECT_EQ(GetLastError(), c.error);
    }
}

TEST_F(TextStreamTest, ResolveLinkGivesTheFileALinkLeadsTo)
{
    ASSERT_EQ(mkdir((m_dir / "real").c_str(), 0755), 0);
    WriteFileBytes(m_dir / "real/page.htm", "x");
    // Relative link targets count from the folder of the link, not from the current folder, so the
    // test works from wherever it is started.
    ASSERT_EQ(symlink("real/page.htm", (m_dir / "link1").c_str()), 0);
    ASSERT_EQ(symlink("link1", (m_dir / "link2").c_str()), 0);
    ASSERT_EQ(symlink("nowhere", (m_dir / "dangling").c_str()), 0);
    // The temporary folder may itself be reached through a link. The expected target is built from
    // its real path, as the resolved name would otherwise differ in its first part. realpath
    // allocates the result here, hence the free.
    char* realDir = realpath(m_dir.path().c_str(), nullptr);
    ASSERT_NE(realDir, nullptr);
    const std::string target = std::string(realDir) + "/real/page.htm";
    std::free(realDir);

    const struct {
        const char* name;
        std::string path;
        DWORD size;
        std::string result; // empty: fails
        DWORD error;
    } cases[] = {
        {"plain file unchanged", m_dir / "real/page.htm", MAX_PATH, m_dir / "real/page.htm", 0},
        {"link", m_dir / "link1", MAX_PATH, target, 0},
        {"link to a link", m_dir / "link2", MAX_PATH, target, 0},
        {"exactly fits", m_dir / "link1", (DWORD)target.size() + 1, target, 0},
        {"one byte short", m_dir / "link1", (DWORD)target.size(), "", ERROR_FILENAME_EXCED_RANGE},
        {"dangling link", m_dir / "dangling", MAX_PATH, "", ERROR_FILE_NOT_FOUND},
        {"missing", m_dir / "nothing", MAX_PATH, "", ERROR_FILE_NOT_FOUND},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Filled with a marker byte, so a failing call that wrote even a terminator at the start
        // would show.
        std::vector<char> buf(MAX_PATH + 1, '\xFF');
        SetLastError(kSentinel);
        DWORD len = AfxResolveLink(c.path.c_str(), buf.data(), c.size);
        if (c.result.empty()) {
            EXPECT_EQ(len, 0u);
            EXPECT_EQ(GetLastError(), c.error);
            EXPECT_EQ(buf[0], '\xFF') << "buffer touched on failure";
        } else {
            EXPECT_EQ(len, c.result.size());
            EXPECT_EQ(std::string(buf.data()), c.result);
            EXPECT_EQ(GetLastError(), kSentinel);
        }
    }
}

// --- Injected failures -----------------------------------------------------

struct WriteFaultCase {
    const char* name;
    std::vector<std::pair<int, int>> faults; // nth, errno
    std::vector<DWORD> results;              // per write: 0 written, else the error
};

TEST_F(TextStreamTest, InjectedWriteFaultFailsTheNthWrite)
{
    // Faults count writes from 1, the results are indexed from 0. In the second case faults 1 and
    // 3 make the writes at index 0 and 2 fail, and those at 1 and 3 succeed, so the file holds
    // "1\r\n3\r\n". A full disk and a used-up quota give the same Windows error.
    const WriteFaultCase cases[] = {
        {"second write", {{2, ENOSPC}}, {0, ERROR_DISK_FULL, 0, 0}},
        {"two pending", {{1, EIO}, {3, ENOSPC}}, {ERROR_IO_DEVICE, 0, ERROR_DISK_FULL, 0}},
        {"first write", {{1, EDQUOT}}, {ERROR_DISK_FULL, 0, 0, 0}},
    };
    for (const WriteFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        AfxClearFaults();
        const std::string path = m_dir / (std::string("f") + std::to_string(&c - cases));
        CRTFILE* f = crt_fopen(path.c_str(), "wxt");
        ASSERT_NE(f, nullptr);
        for (const auto& fault : c.faults)
            AfxInjectFault(AFX_FAULT_WRITE, fault.first, fault.second);
        std::string expected;
        for (size_t i = 0; i < c.results.size(); ++i) {
            const std::string line = std::to_string(i) + "\n";
            SetLastError(kSentinel);
            // Alternate the two write calls: both count as writes.
            bool ok = i % 2 ? crt_fwrite(line.data(), line.size(), f) == line.size()
                            : crt_fputs(line.c_str(), f) == 0;
            // A failed write must add nothing to the file and must not stop the writes after it,
            // so the expected contents simply leave out its line.
            EXPECT_EQ(ok, c.results[i] == 0) << "write " << i;
            EXPECT_EQ(GetLastError(), c.results[i] ? c.results[i] : kSentinel) << "write " << i;
            if (ok)
                expected += std::to_string(i) + "\r\n";
        }
        EXPECT_EQ(crt_fclose(f), 0);
        EXPECT_EQ(ReadFileBytes(path), expected);
    }
}

struct FlushFaultCase {
    const char* name;
    AfxFaultOp op;
    int err;
    bool callFflush;
    // Checked only when callFflush is set; the rows without the call hold 0 as a filler.
    int fflushResult;
    int closeResult;
    DWORD error;
    std::string file;
};

TEST_F(TextStreamTest, InjectedFlushOrCloseFaultStillReleasesTheStream)
{
    // When a flush fails, the pending text is dropped: after the failed crt_fflush the close
    // succeeds and the file stays empty, with no second try. A failing close is different, as the
    // text was flushed before it and is in the file although the result is EOF.
    const FlushFaultCase cases[] = {
        {"fflush fails", AFX_FAULT_FLUSH, ENOSPC, true, EOF, 0, ERROR_DISK_FULL, ""},
        {"flush inside close fails", AFX_FAULT_FLUSH, EIO, false, 0, EOF, ERROR_IO_DEVICE, ""},
        {"close fails after fflush", AFX_FAULT_CLOSE, EIO, true, 0, EOF, ERROR_IO_DEVICE, "page\r\n"},
        {"close fails with data pending", AFX_FAULT_CLOSE, ENOSPC, false, 0, EOF, ERROR_DISK_FULL,
         "page\r\n"},
    };
    for (const FlushFaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        AfxClearFaults();
        const std::string path = m_dir / (std::string("f") + std::to_string(&c - cases));
        // Both this and the stream count are taken before the open, to be compared after the
        // close.
        const int freeFd = LowestFreeFd();
        const int streams = crt_flushall();
        CRTFILE* f = crt_fopen(path.c_str(), "wxt");
        ASSERT_NE(f, nullptr);
        AfxInjectFault(c.op, 1, c.err);
        // Succeeds in all cases, as these few bytes only go into the buffer and the fault waits
        // for the flush or the close.
        EXPECT_EQ(crt_fputs("page\n", f), 0);
        if (c.callFflush) {
            SetLastError(kSentinel);
            EXPECT_EQ(crt_fflush(f), c.fflushResult);
            EXPECT_EQ(GetLastError(), c.fflushResult ? c.error : kSentinel);
        }
        SetLastError(kSentinel);
        EXPECT_EQ(crt_fclose(f), c.closeResult);
        EXPECT_EQ(GetLastError(), c.closeResult ? c.error : kSentinel);
        EXPECT_EQ(LowestFreeFd(), freeFd) << "descriptor left open";
        EXPECT_EQ(crt_flushall(), streams) << "stream left in the list";
        EXPECT_EQ(ReadFileBytes(path), c.file);
    }
}

TEST_F(TextStreamTest, InjectedFlushOfAFullBufferGivesAShortCount)
{
    const std::string path = m_dir / "big.tmp";
    CRTFILE* f = crt_fopen(path.c_str(), "wxt");
    ASSERT_NE(f, nullptr);
    // Large enough to fill the buffer more than once, and without line breaks, so that text bytes
    // and file bytes can be compared one to one.
    const std::string big = Repeat('b', 300 * 1024);
    // The first full buffer gets through and the second flush fails, which is why the count must
    // lie strictly between 0 and the whole size.
    AfxInjectFault(AFX_FAULT_FLUSH, 2, ENOSPC);
    SetLastError(kSentinel);
    size_t n = crt_fwrite(big.data(), big.size(), f);
    EXPECT_LT(n, big.size());
    EXPECT_GT(n, 0u);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_DISK_FULL);
    EXPECT_NE(crt_ferror(f), 0);
    // The close reports success although text was lost earlier. A caller has to look at the count
    // of the write or at crt_ferror, and cannot rely on the close alone.
    EXPECT_EQ(crt_fclose(f), 0);
    // Only the first buffer reached the file; what it held is all 'b'.
    const std::string file = ReadFileBytes(path);
    // The count includes bytes that were taken into the buffer but did not reach the file, so it
    // is larger than the file.
    EXPECT_LT(file.size(), n);
    EXPECT_EQ(file, Repeat('b', file.size()));
}

// A failed read ends the lines as the end of the file would, but the stream
// tells the error, so a caller never takes a part of a file for all of it.
TEST_F(TextStreamTest, InjectedReadFaultIsAnErrorNotTheEnd)
{
    const std::string path = m_dir / "big.htm";
    WriteFileBytes(path, Repeat('r', 100 * 1024) + "\n");
    for (const char* mode : {"rt", "rb"}) {
        SCOPED_TRACE(mode);
        CRTFILE* f = crt_fopen(path.c_str(), mode);
        ASSERT_NE(f, nullptr);
        // The first read fills the buffer and the second fails. The file of 100 KB needs that
        // second read, so some lines come back before the error.
        AfxInjectFault(AFX_FAULT_READ, 2, EIO);
        char buf[256];
        size_t total = 0, len = 0;
        SetLastError(kSentinel);
        while (crt_fgets(buf, sizeof buf, f, &len))
            total += len;
        EXPECT_LT(total, 100u * 1024);
        EXPECT_NE(crt_ferror(f), 0);
        EXPECT_EQ(GetLastError(), (DWORD)ERROR_IO_DEVICE);
        EXPECT_EQ(crt_fclose(f), 0);
    }
}

TEST_F(TextStreamTest, InjectedFaultsOfFileOperationsLeaveFilesAsTheyWere)
{
    const std::string a = m_dir / "a.tmp", b = m_dir / "b.htm";
    WriteFileBytes(a, "A");
    WriteFileBytes(b, "B");
    ASSERT_EQ(chmod(b.c_str(), 0640), 0);
    CRTFILE* f = crt_fopen(a.c_str(), "rt");
    ASSERT_NE(f, nullptr);
    const struct {
        const char* name;
        AfxFaultOp op;
        int err;
        DWORD error;
        // True means the call succeeded, whatever its own convention is: a stream, or 0 for rename
        // and remove.
        bool (*call)(const std::string& a, const std::string& b, CRTFILE* f);
    } cases[] = {
        {"open", AFX_FAULT_OPEN, EACCES, ERROR_ACCESS_DENIED,
         [](const std::string& a, const std::string&, CRTFILE*) {
             return crt_fopen((a + ".new").c_str(), "wt") != nullptr;
         }},
        {"rename", AFX_FAULT_RENAME, EXDEV, ERROR_NOT_SAME_DEVICE,
         [](const std::string& a, const std::string& b, CRTFILE*) {
             return crt_rename(a.c_str(), b.c_str()) == 0;
         }},
        {"remove", AFX_FAULT_REMOVE, EBUSY, ERROR_BUSY,
         [](const std::string& a, const std::string&, CRTFILE*) { return crt_remove(a.c_str()) == 0; }},
    };
    struct stat before;
    ASSERT_EQ(stat(a.c_str(), &before), 0);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Armed just before the call and used up by it, so the cases do not disturb each other.
        AfxInjectFault(c.op, 1, c.err);
        SetLastError(kSentinel);
        EXPECT_FALSE(c.call(a, b, f));
        EXPECT_EQ(GetLastError(), c.error);
    }
    EXPECT_EQ(crt_fclose(f), 0);
    EXPECT_EQ(ReadFileBytes(a), "A");
    EXPECT_EQ(ReadFileBytes(b), "B");
    // The failed open was for writing, which would have created this file had it reached the file
    // system.
    EXPECT_FALSE(PathExists(a + ".new"));
    struct stat after;
    ASSERT_EQ(stat(a.c_str(), &after), 0);
    EXPECT_EQ(after.st_mode, before.st_mode);
    // The faults were used up: the next calls succeed.
    CRTFILE* g = crt_fopen((a + ".new").c_str(), "wt");
    EXPECT_NE(g, nullptr);
    EXPECT_EQ(crt_fclose(g), 0);
    // The same rename that failed above now replaces b, so b holds the text of a.
    EXPECT_EQ(crt_rename(a.c_str(), b.c_str()), 0);
    EXPECT_EQ(ReadFileBytes(b), "A");
}
} // namespace
