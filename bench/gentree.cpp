// Generates a site tree for the update benchmark: pages of HTML-like text with
// LF line ends, some holding blocks of the three scripts it also writes, in a
// few subfolders. The same seed gives the same bytes.
//
//   bench-gentree --out DIR [--pages N] [--seed S] [--single-page BYTES]
//
// DIR/scripts/ gets nav.js, footer.js and stats.js; DIR/site/ the pages;
// DIR/blocks.txt one line per page with blocks: its path under site/, a tab and
// the script numbers of its blocks in page order (for the floor program).
// --single-page makes site/ hold one page of about BYTES bytes with one empty
// block in its middle instead.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

// splitmix64: tiny and the same everywhere, unlike the standard distributions.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed) {}
    uint64_t Next()
    {
        uint64_t z = (s += 0x9E3779B97F4A7C15ULL);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        return z ^ (z >> 31);
    }
    // In [lo, hi].
    size_t Range(size_t lo, size_t hi) { return lo + (size_t)(Next() % (uint64_t)(hi - lo + 1)); }
    bool Chance(unsigned percent) { return Next() % 100 < percent; }
};

const char* const kWords[] = {
    "the",      "site",    "page",    "update",  "product", "service", "customer", "news",    "about",
    "contact",  "price",   "order",   "support", "release", "version", "feature",  "quality", "team",
    "project",  "market",  "report",  "annual",  "office",  "country", "delivery", "format",  "online",
    "document", "archive", "event",   "summer",  "winter",  "program", "member",   "account", "network",
    "library",  "index",   "gallery", "photo",   "review",  "article", "section",  "detail",  "local",
    "of",       "and",     "to",      "in",      "for",     "with",    "on",       "from",    "by",
};
const size_t kWordCount = sizeof(kWords) / sizeof(kWords[0]);

const char* const kScriptNames[] = {"nav.js", "footer.js", "stats.js"};
const int kScriptCount = 3;

// The site's folders, under site/; "" is site/ itself.
const char* const kFolders[] = {
    "", "news/", "news/2023/", "news/2024/", "products/", "products/archive/", "docs/", "about/"};
const int kFolderCount = sizeof(kFolders) / sizeof(kFolders[0]);

std::string BeginLine(int script)
{
    static const char* const kIds[] = {"nav", "footer", "stats"};
    return std::string("<script type=\"text/javascript\" id=\"") + kIds[script] + "\">\n";
}

const char* const kEndLine = "</script>\n";

void AppendWords(std::string& s, Rng& rng, size_t bytes)
{
    size_t start = s.size();
    bool first = true;
    while (s.size() - start < bytes) {
        if (!first)
            s += ' ';
        s += kWords[rng.Next() % kWordCount];
        first = false;
    }
}

// A code line; never starts with "<", so it is no mark line.
void AppendCodeLine(std::string& s, Rng& rng, int script, int version, int n)
{
    char line[200];
    switch (rng.Next() % 5) {
    case 0:
        std::snprintf(line, sizeof line, "  var item%d = document.getElementById(\"%s-%d\");\n", n,
                      kWords[rng.Next() % kWordCount], (int)rng.Range(1, 99));
        break;
    case 1:
        std::snprintf(line, sizeof line,
                      "  if (item%d && item%d.offsetWidth < %d) { item%d.className = \"v%d\"; }\n", n, n,
                      (int)rng.Range(100, 900), n, version);
        break;
    case 2:
        std::snprintf(line, sizeof line, "  // script %d, version %d: %s %s\n", script, version,
                      kWords[rng.Next() % kWordCount], kWords[rng.Next() % kWordCount]);
        break;
    case 3:
        std::snprintf(line, sizeof line, "  links.push({ href: \"/%s/%s.html\", text: \"%s\" });\n",
                      kWords[rng.Next() % kWordCount], kWords[rng.Next() % kWordCount],
                      kWords[rng.Next() % kWordCount]);
        break;
    default:
        std::snprintf(line, sizeof line, "  counter%d += %d;\n", n, (int)rng.Range(1, 50));
        break;
    }
    s += line;
}

// A script's text: its begin line, code, its end line. Version 2 is what the
// script files hold; version 1 is the stale copy in the pages.
std::string ScriptText(int script, int version)
{
    Rng rng(1000 + (uint64_t)script * 10 + (uint64_t)version);
    std::string s = BeginLine(script);
    int lines = (int)rng.Range(20, 60);
    for (int i = 0; i < lines; ++i)
        AppendCodeLine(s, rng, script, version, i);
    s += kEndLine;
    return s;
}

// One element of a page body, several lines; about one in six is a paragraph
// on one long line, longer than a 255-byte line piece.
void AppendElement(std::string& s, Rng& rng)
{
    switch (rng.Next() % 6) {
    case 0: { // long line
        s += "<p class=\"lead\">";
        AppendWords(s, rng, rng.Range(300, 2500));
        s += "</p>\n";
        break;
    }
    case 1: { // table
        s += "<table class=\"list\">\n";
        size_t rows = rng.Range(3, 12);
        for (size_t r = 0; r < rows; ++r) {
            s += "  <tr><td>";
            AppendWords(s, rng, rng.Range(5, 30));
            s += "</td><td>";
            AppendWords(s, rng, rng.Range(5, 40));
            s += "</td><td class=\"num\">";
            s += std::to_string(rng.Range(1, 99999));
            s += "</td></tr>\n";
        }
        s += "</table>\n";
        break;
    }
    case 2: { // list
        s += "<ul>\n";
        size_t items = rng.Range(3, 10);
        for (size_t i = 0; i < items; ++i) {
            s += "  <li><a href=\"/";
            s += kWords[rng.Next() % kWordCount];
            s += ".html\">";
            AppendWords(s, rng, rng.Range(8, 50));
            s += "</a></li>\n";
        }
        s += "</ul>\n";
        break;
    }
    case 3:
        s += "<h2>";
        AppendWords(s, rng, rng.Range(10, 50));
        s += "</h2>\n";
        break;
    default: { // paragraph wrapped at about 76 columns
        s += "<p>\n";
        size_t lines = rng.Range(2, 10);
        for (size_t i = 0; i < lines; ++i) {
            AppendWords(s, rng, rng.Range(50, 76));
            s += '\n';
        }
        s += "</p>\n";
        break;
    }
    }
}

// A page of about `size` bytes with the given blocks at random element gaps.
std::string MakePage(Rng& rng, size_t size, const std::vector<int>& blocks,
                     const std::vector<std::string>& stale, int number)
{
    std::string s;
    s.reserve(size + 8192);
    s += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n<title>Page ";
    s += std::to_string(number);
    s += " - ";
    AppendWords(s, rng, 20);
    s += "</title>\n<link rel=\"stylesheet\" href=\"/style.css\">\n</head>\n<body>\n<div class=\"header\">\n";
    // The body is built to size, then the blocks go in at element boundaries.
    std::vector<size_t> gaps;
    while (s.size() < size) {
        gaps.push_back(s.size());
        AppendElement(s, rng);
    }
    gaps.push_back(s.size());
    s += "</div>\n</body>\n</html>\n";
    if (!blocks.empty()) {
        // Block i goes at a gap chosen in the i-th part of the body, so blocks keep their order.
        std::string out;
        out.reserve(s.size() + 8192);
        size_t from = 0;
        size_t parts = blocks.size();
        for (size_t i = 0; i < parts; ++i) {
            size_t lo = gaps.size() * i / parts, end = gaps.size() * (i + 1) / parts;
            size_t at = gaps[rng.Range(lo, end > lo + 1 ? end - 1 : lo)];
            if (at < from)
                at = from;
            out.append(s, from, at - from);
            out += stale[(size_t)blocks[i]];
            from = at;
        }
        out.append(s, from, std::string::npos);
        s.swap(out);
    }
    return s;
}

void MakeDirs(const std::string& path)
{
    for (size_t i = 1; i <= path.size(); ++i) {
        if (i == path.size() || path[i] == '/') {
            std::string part = path.substr(0, i);
            if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) {
                std::fprintf(stderr, "bench-gentree: cannot make %s: %s\n", part.c_str(),
                             std::strerror(errno));
                std::exit(1);
            }
        }
    }
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || std::fclose(f) != 0) {
        std::fprintf(stderr, "bench-gentree: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

// One page of about `bytes` bytes, written in pieces so the generator never
// holds it whole, with one nav block half-way. The block is empty (its two
// mark lines), so even a 1 KB page keeps its size.
void WriteSinglePage(const std::string& path, Rng& rng, uint64_t bytes)
{
    const std::string block = BeginLine(0) + kEndLine;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "bench-gentree: cannot write %s\n", path.c_str());
        std::exit(1);
    }
    std::string head = "<!DOCTYPE html>\n<html>\n<head>\n<title>Big page</title>\n</head>\n<body>\n";
    std::fwrite(head.data(), 1, head.size(), f);
    uint64_t written = head.size();
    bool blockDone = false;
    std::string chunk;
    while (written < bytes) {
        chunk.clear();
        uint64_t want = bytes - written < 65536 ? bytes - written : 65536;
        while (chunk.size() < want)
            AppendElement(chunk, rng);
        if (!blockDone && written + chunk.size() >= bytes / 2) {
            chunk += block;
            blockDone = true;
        }
        std::fwrite(chunk.data(), 1, chunk.size(), f);
        written += chunk.size();
    }
    if (!blockDone)
        std::fwrite(block.data(), 1, block.size(), f);
    const char* tail = "</body>\n</html>\n";
    std::fwrite(tail, 1, std::strlen(tail), f);
    if (std::ferror(f) || std::fclose(f) != 0) {
        std::fprintf(stderr, "bench-gentree: cannot write %s\n", path.c_str());
        std::exit(1);
    }
}

[[noreturn]] void Usage()
{
    std::fprintf(stderr, "usage: bench-gentree --out DIR [--pages N] [--seed S] [--single-page BYTES]\n");
    std::exit(2);
}

} // namespace

int main(int argc, char** argv)
{
    std::string out;
    long pages = 1000;
    uint64_t seed = 1;
    uint64_t single = 0;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (i + 1 >= argc)
            Usage();
        if (a == "--out")
            out = argv[++i];
        else if (a == "--pages")
            pages = std::strtol(argv[++i], nullptr, 10);
        else if (a == "--seed")
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (a == "--single-page")
            single = std::strtoull(argv[++i], nullptr, 10);
        else
            Usage();
    }
    if (out.empty() || pages < 0)
        Usage();
    if (out.back() != '/')
        out += '/';

    MakeDirs(out + "scripts");
    std::vector<std::string> stale;
    for (int k = 0; k < kScriptCount; ++k) {
        WriteFile(out + "scripts/" + kScriptNames[k], ScriptText(k, 2));
        stale.push_back(ScriptText(k, 1));
    }

    Rng rng(seed);
    if (single) {
        MakeDirs(out + "site");
        WriteSinglePage(out + "site/big.html", rng, single);
        WriteFile(out + "blocks.txt", "big.html\t0\n");
        return 0;
    }

    for (int d = 0; d < kFolderCount; ++d) {
        MakeDirs(out + "site/" + kFolders[d]);
        // A file of each folder that no update touches.
        WriteFile(out + "site/" + kFolders[d] + "style.css", "body { margin: 0; }\n");
    }
    std::string manifest;
    for (long n = 0; n < pages; ++n) {
        std::string rel = std::string(kFolders[rng.Next() % kFolderCount]) + "page" + std::to_string(n) +
                          (rng.Chance(10) ? ".htm" : ".html");
        size_t size = rng.Range(4 * 1024, 40 * 1024);
        std::vector<int> blocks;
        if (rng.Chance(60)) {
            size_t count = rng.Range(1, 3);
            for (size_t b = 0; b < count; ++b)
                blocks.push_back((int)(rng.Next() % kScriptCount));
        }
        WriteFile(out + "site/" + rel, MakePage(rng, size, blocks, stale, (int)n));
        if (!blocks.empty()) {
            manifest += rel;
            manifest += '\t';
            for (size_t b = 0; b < blocks.size(); ++b) {
                if (b)
                    manifest += ' ';
                manifest += std::to_string(blocks[b]);
            }
            manifest += '\n';
        }
    }
    WriteFile(out + "blocks.txt", manifest);
    return 0;
}
