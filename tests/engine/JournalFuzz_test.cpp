// The manifest's reader and Undo on manifests damaged at random: cut short,
// bytes changed, put in or taken out, lines doubled, dropped or swapped,
// lines of their own (steps out of the folder, paths outside it, numbers too
// large, negative sizes, a mode with set-id bits, other closing lines), and
// bytes of no manifest at all. Whatever the manifest, Undo writes nothing
// outside the folder the run walked, leaves every page old or new, and
// removes the journal only once every page has its old text again. make fuzz
// runs as many manifests as FUZZ_MANIFESTS says from FUZZ_SEED.
#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <random>

#include "JournalTest.h"

namespace {

struct FuzzPage {
    std::string rel;
    std::string oldText;
    std::string newText;
    unsigned mode;
};

const FuzzPage kPages[] = {
    {"a.html", "<s>\nold a\n</s>\n", "<s>\nnew a\n</s>\n", 0644},
    {"sub/b.html", "<s>\r\nold b\r\n</s>\r\n", "<s>\nnew b\n</s>\n", 0640},
    {"sub/c.htm", "no line end <s>old c</s>", "<s>\nnew c\n</s>\n", 0600},
};

std::string Hex(const BYTE* p, size_t n)
{
    std::string s;
    for (size_t i = 0; i < n; ++i) {
        char sz[3];
        std::snprintf(sz, sizeof sz, "%02x", p[i]);
        s += sz;
    }
    return s;
}

std::string DigestHex(const std::string& text)
{
    CSha256 sha;
    sha.Add(text.data(), text.size());
    BYTE digest[CSha256::kSize];
    EXPECT_TRUE(sha.Final(digest));
    return Hex(digest, sizeof digest);
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> Names(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

// A manifest's text with its control bytes shown, for a failure's message.
std::string Shown(const std::string& s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c == '\n' || (c >= ' ' && c < 0x7f)) {
            out += (char)c;
        } else {
            char sz[8];
            std::snprintf(sz, sizeof sz, "\\x%02x", c);
            out += sz;
        }
    }
    return out;
}

class JournalFuzzTest : public JournalTest {
protected:
    static unsigned long Env(const char* name, unsigned long fallback)
    {
        const char* p = std::getenv(name);
        return p && *p ? std::strtoul(p, nullptr, 10) : fallback;
    }

    // The pages as the run left them, and beside them what a line could
    // name: a file outside the site, one in a folder whose name begins as
    // the site's does, each holding page a's new text.
    void Reset()
    {
        for (const std::string& name : Names(m_strRun))
            unlink((m_strRun + name).c_str());
        mkdir(m_strRun.c_str(), 0700);
        for (const auto& kept : m_kept)
            WriteFileBytes(m_strRun + kept.first, kept.second);
        for (const char* folder : {"", "sub/"})
            for (const std::string& name : Names(Site() + folder))
                if (name != "sub")
                    unlink((Site() + folder + name).c_str());
        for (const FuzzPage& page : kPages) {
            WriteFileBytes(Site() + page.rel, page.newText);
            chmod((Site() + page.rel).c_str(), page.mode);
        }
        WriteFileBytes(dir / "outside.html", kPages[0].newText);
        WriteFileBytes(dir / "site2/a.html", kPages[0].newText);
    }

    // Everything but the site.
    JournalTree Around() const
    {
        JournalTree tree = SnapshotTree(dir.path());
        for (auto it = tree.begin(); it != tree.end();)
            it = it->first.compare(0, 5, "site/") == 0 ? tree.erase(it) : std::next(it);
        return tree;
    }

    std::string m_strRun;                                    // the run's folder, with its separator
    std::vector<std::pair<std::string, std::string>> m_kept; // its kept files, by name
};

// The kinds of damage, each a change of the manifest's text.
class CDamage {
public:
    explicit CDamage(unsigned seed) : m_rng(seed) {}
    size_t Pick(size_t n) { return n ? std::uniform_int_distribution<size_t>(0, n - 1)(m_rng) : 0; }

    void Apply(std::string& text, const std::vector<std::string>& lines)
    {
        switch (Pick(9)) {
        case 0: // cut short
            text.resize(Pick(text.size() + 1));
            break;
        case 1: { // bytes put in
            std::string bytes(1 + Pick(16), '\0');
            for (char& c : bytes)
                c = (char)Pick(256);
            text.insert(Pick(text.size() + 1), bytes);
            break;
        }
        case 2: // a byte changed
            if (!text.empty())
                text[Pick(text.size())] = (char)Pick(256);
            break;
        case 3: // bytes taken out
            if (!text.empty()) {
                size_t at = Pick(text.size());
                text.erase(at, 1 + Pick(32));
            }
            break;
        default: { // a line doubled, dropped, swapped, or one of its own put in
            std::vector<std::string> split;
            for (size_t at = 0; at < text.size();) {
                size_t lf = text.find('\n', at);
                size_t end = lf == std::string::npos ? text.size() : lf + 1;
                split.push_back(text.substr(at, end - at));
                at = end;
            }
            if (split.empty())
                split.push_back("");
            // Mostly lines after the first five, the header's and its sum.
            const size_t nHead = split.size() > 6 && Pick(5) != 0 ? 5 : 0;
            size_t i = nHead + Pick(split.size() - nHead), j = nHead + Pick(split.size() - nHead);
            switch (Pick(4)) {
            case 0:
                split.insert(split.begin() + (long)i, split[j]);
                break;
            case 1:
                split.erase(split.begin() + (long)i);
                break;
            case 2:
                std::swap(split[i], split[j]);
                break;
            default:
                split.insert(split.begin() + (long)i, lines[Pick(lines.size())] + "\n");
                break;
            }
            text.clear();
            for (const std::string& line : split)
                text += line;
            break;
        }
        }
    }

private:
    std::mt19937 m_rng;
};

TEST_F(JournalFuzzTest, NoManifestMakesUndoWriteOutsideOrDropAJournalItDidNotUndo)
{
    const int nManifests = (int)Env("FUZZ_MANIFESTS", 300);
    const unsigned seed = (unsigned)Env("FUZZ_SEED", 20270102);
    std::cout << "manifests " << nManifests << " from seed " << seed << "\n";
    mkdir((dir / "site2").c_str(), 0755);
    mkdir((Site() + "sub").c_str(), 0755);
    for (const FuzzPage& page : kPages) {
        WriteFileBytes(Site() + page.rel, page.oldText);
        chmod((Site() + page.rel).c_str(), page.mode);
    }

    // A run of two batches, as the writer records them, its pages then renamed.
    CJournalRun run;
    ASSERT_TRUE(run.Open(JournalFolder().c_str(), Site().c_str()));
    for (size_t first : {(size_t)0, (size_t)2}) {
        std::vector<CJournalRun::CItem> items;
        for (size_t i = first; i < (first == 0 ? 2 : 3); ++i) {
            CJournalRun::CItem item;
            item.m_strPath = (Site() + kPages[i].rel).c_str();
            CSha256 sha;
            sha.Add(kPages[i].newText.data(), kPages[i].newText.size());
            ASSERT_TRUE(sha.Final(item.m_new));
            item.m_nNewSize = (long long)kPages[i].newText.size();
            items.push_back(item);
        }
        ASSERT_TRUE(run.KeepBatch(items));
        for (size_t i = first; i < (first == 0 ? 2 : 3); ++i) {
            WriteFileBytes(Site() + "new", kPages[i].newText);
            chmod((Site() + "new").c_str(), kPages[i].mode);
            ASSERT_EQ(0, rename((Site() + "new").c_str(), (Site() + kPages[i].rel).c_str()));
        }
    }
    run.Close(10);
    const int nRun = Runs().at(0).m_nNumber;
    CJournal journal(JournalFolder().c_str());
    m_strRun = journal.RunFolder(nRun).str();
    const std::string manifest = m_strRun + "manifest";
    const std::string original = ReadFileBytes(manifest);
    for (int n = 1; n <= 3; ++n)
        m_kept.emplace_back(std::to_string(n), ReadFileBytes(m_strRun + std::to_string(n)));

    // Lines of their own: each would write where it must not, or cannot be read.
    const std::string a = kPages[0].oldText, aNew = kPages[0].newText;
    auto line = [&](const std::string& kept, const std::string& mode, const std::string& oldSize,
                    const std::string& newSize, const std::string& path) {
        return "page " + kept + " " + mode + " " + oldSize + " " + DigestHex(a) + " " + newSize + " " +
               DigestHex(aNew) + " " + path;
    };
    const std::string nA = std::to_string(a.size()), nANew = std::to_string(aNew.size());
    const std::vector<std::string> lines = {
        line("1", "0644", nA, nANew, dir / "outside.html"),
        line("1", "0644", nA, nANew, dir / "site2/a.html"),
        line("1", "0644", nA, nANew, Site() + "../outside.html"),
        line("1", "0644", nA, nANew, Site() + "sub/../a.html"),
        line("1", "0644", nA, nANew, "site/a.html"),
        line("1", "7777", nA, nANew, Site() + "a.html"),
        line("2", "0644", nA, nANew, Site() + "a.html"),
        line("0", "0644", nA, nANew, Site() + "a.html"),
        line("12345678901", "0644", nA, nANew, Site() + "a.html"),
        line("1", "0644", "99999999999999999999", nANew, Site() + "a.html"),
        line("1", "0644", "-" + nA, nANew, Site() + "a.html"),
        line("1", "0644", nA, "-" + nANew, Site() + "a.html"),
        "closed 1 2",
        "closed 1 99999999999999999999",
        "options sums follow-links-out",
        "sum " + std::string(64, '0'),
        "folder /",
        "",
    };

    int nFailed = 0, nUndone = 0, nKept = 0;
    for (int m = 0; m < nManifests && nFailed < 5; ++m) {
        const unsigned manifestSeed = seed + (unsigned)m;
        CDamage damage(manifestSeed);
        std::string text = original;
        if (damage.Pick(20) == 0) {
            text.assign(damage.Pick(600), '\0');
            for (char& c : text)
                c = (char)damage.Pick(256);
        } else {
            for (size_t n = 1 + damage.Pick(2); n-- > 0;)
                damage.Apply(text, lines);
        }
        Reset();
        WriteFileBytes(manifest, text);
        const JournalTree around = Around();

        journal.ListRuns();
        std::vector<CJournalPage> read;
        journal.ReadPages(nRun, read);
        std::vector<CUndoPage> pages;
        journal.Undo(nRun, pages, nullptr);

        const bool bRemoved = !PathExists(m_strRun);
        bool bOk = around == Around();
        EXPECT_TRUE(bOk) << "nothing outside the site changes";
        const size_t nNames = Names(Site()).size(), nSubNames = Names(Site() + "sub").size();
        bOk = bOk && nNames == 2 && nSubNames == 2;
        EXPECT_EQ(2u, nNames) << "no file is left beside the pages";
        EXPECT_EQ(2u, nSubNames);
        for (const FuzzPage& page : kPages) {
            const std::string bytes = ReadFileBytes(Site() + page.rel);
            struct stat st {};
            stat((Site() + page.rel).c_str(), &st);
            const bool bPage =
                (bytes == page.oldText || (!bRemoved && bytes == page.newText)) && (st.st_mode & 07000) == 0;
            EXPECT_TRUE(bPage) << page.rel << (bRemoved ? ": the journal went, the page is not old" : "");
            bOk = bOk && bPage;
        }
        (bRemoved ? nUndone : nKept) += 1;
        if (!bOk) {
            ++nFailed;
            ADD_FAILURE() << "FUZZ_SEED=" << manifestSeed << " FUZZ_MANIFESTS=1, manifest:\n" << Shown(text);
        }
    }
    std::cout << nUndone << " undone, " << nKept << " kept\n";
}

} // namespace
