/*
 * Turns the command line into a CUpdateOptions and refuses combinations that make no sense, so
 * that the run itself can start from settings that agree with each other. One pass over argv tries
 * the options that take a value first, then the plain switches, and only records what was given.
 * The tests across options come after that pass, so the order of the arguments does not matter to
 * them. Parsing stops at the first error, with its text in strError. The usage text stands beside
 * the parser, and an option added to one has to be added to the other.
 */
#include "Options.h"

#include <cstdlib>
#include <cstring>
#include <string>

// Laid out as help2man reads it (the man page is made from it): the synopsis
// on one line, then the "Options:" and "Exit status:" sections.
const char* const kUsage =
    "Usage: mosaiker-update [--folder DIR] [--script FILE]... [OPTION]...\n"
    "  or:  mosaiker-update --init [--folder DIR | --site FILE] [--script FILE]... [OPTION]...\n"
    "  or:  mosaiker-update --history\n"
    "  or:  mosaiker-update --undo [N]\n"
    "  or:  mosaiker-update --find-blocks [--min-pages N] [--folder DIR] [OPTION]...\n"
    "\n"
    "Updates every page of the source folder so that each marked block holds the current\n"
    "text of its script file, then prints what was done. Inside a site (a folder with a\n"
    "mosaiker.ini, looked for from the working folder upwards) it runs the site's\n"
    "settings; elsewhere the settings stored by Mosaiker. It reads them and never\n"
    "writes them.\n"
    "\n"
    "Options:\n"
    "  --site FILE         the site file (mosaiker.ini, or the folder that holds it) whose\n"
    "                      settings the run takes; the source folder is its folder\n"
    "  --no-site           the settings stored by Mosaiker, even inside a site\n"
    "  --init              write a site file (mosaiker.ini in --folder DIR, the working\n"
    "                      folder, or at --site FILE) from the options given; an existing\n"
    "                      one is never written over\n"
    "  --folder DIR        the source folder for this run\n"
    "  --extensions LIST   the extension list for this run, such as html,htm,asp\n"
    "  --subfolders        walk the subfolders too\n"
    "  --no-subfolders     only the folder's own files\n"
    "  --script FILE       a script file to insert (repeat for more); replaces the stored list\n"
    "  --keep-line-ends    write each page with the line end of its first line break\n"
    "  --crlf              write every page with CR LF line ends (the stored setting aside)\n"
    "  --replace-unlike    also replace a block that does not look like its script, with the\n"
    "                      script it is most like\n"
    "  --replace-edited    also replace a block of a site edited by hand since it was written\n"
    "  --files FILE...     update only these pages (- reads their names from stdin, one a\n"
    "                      line); other names that are no page of the run are passed over\n"
    "  --format FORMAT     text (the default) or json: the report as one JSON document\n"
    "  --check             write nothing: show what an update would do, \" (changed)\" after\n"
    "                      each page it would change; exit 1 if some page would change or fail\n"
    "                      or blocks unlike their script would be left\n"
    "  --diff              like --check, with a unified diff of every page that would change\n"
    "  --warn              before an update writes, warn of marks that do not pair up\n"
    "                      and of placeholders not closed (--check and --diff always do)\n"
    "  --jobs N            rewrite N pages at once (1 to 256; default: the machine's\n"
    "                      hardware threads, at most 8); 1 rewrites one page after another\n"
    "  --no-journal        keep no journal of this update, so that it cannot be undone\n"
    "  --follow-links-out  follow links that lead outside the source folder (left out and\n"
    "                      named otherwise)\n"
    "  --find-blocks       write nothing: list the blocks of lines the pages share (from a\n"
    "                      line starting with \"<\" to a later one), each with its pages,\n"
    "                      its versions, the most common one and how the others differ\n"
    "  --min-pages N       with --find-blocks: only blocks in at least N pages (2 or more;\n"
    "                      3 unless given)\n"
    "  --history           list the updates kept for undo, newest first: number, date\n"
    "                      and time, pages changed, source folder\n"
    "  --undo [N]          undo the last update kept, or update N of --history when no\n"
    "                      later update changed the same pages: each page it changed\n"
    "                      gets back its text and mode, unless it was changed since\n"
    "  --quiet             no progress bar\n"
    "  --help              this text\n"
    "  --version           the program's version\n"
    "\n"
    "Exit status:\n"
    "  0  all went well (for --check: nothing would change; for --undo: every page\n"
    "     was restored; for --find-blocks: every page was read)\n"
    "  1  some page failed, blocks unlike their script were left unchanged, the run\n"
    "     was refused, or its output could not be written (for --check: also when some\n"
    "     page would change; for --undo: some page was left or could not be restored)\n"
    "  2  a usage error, or no such update to undo\n"
    "\n"
    "Report bugs to: https://www.example.org/mosaiker/issues\n";

namespace {
// True for a string of one or more decimal digits and nothing else: an empty string, a sign or a
// space makes it false. It sets no bound on the length, so callers limit the number of digits
// before they trust atoi.
bool IsNumber(const char* s)
{
    // Without this test the loop would pass over an empty string and call it a number, so
    // "--undo=" would count as given with one.
    if (!*s)
        return false;
    for (; *s; ++s)
        if (*s < '0' || *s > '9')
            return false;
    return true;
}

// "--name VALUE" or "--name=VALUE".
bool TakeValue(const char* arg, const char* name, int argc, char** argv, int& i, std::string& value,
               bool& bMatched, std::string& strError)
{
    // The result and bMatched together tell three cases apart: true with bMatched unset means that
    // arg is another option, true with it set means that value is filled, and false means that the
    // option is there but its value is missing.
    size_t n = std::strlen(name);
    // The character after the name must end the argument or be "=", so a longer word that starts
    // with the name does not match: for "--folder", n is 8 and "--folders" has an "s" at arg[8].
    // Reading arg[n] stays within the string because strncmp has already found n equal characters
    // before it.
    if (std::strncmp(arg, name, n) != 0 || (arg[n] != 0 && arg[n] != '='))
        return true;
    bMatched = true;
    // For "--folder=web", arg[8] is "=" and the value starts at arg[9]. Nothing after the "="
    // gives an empty value, which still counts as given; a caller that cannot use one tests for
    // it.
    if (arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    if (i + 1 >= argc) {
        strError = std::string("option ") + name + " needs a value";
        return false;
    }
    // Moving i, which is the caller's loop counter, keeps the value from being read as an argument
    // of its own. The next argument is taken whatever it looks like, even when it starts with "-".
    value = argv[++i];
    return true;
}

// More threads than this only cost memory: the disk is long the limit.
const int kMaxJobs = 256;

// Reads a thread count from 1 to kMaxJobs. nJobs is written only on success, so a refused value
// leaves the caller's number as it was.
bool ParseJobs(const std::string& value, int& nJobs)
{
    // Three digits are enough for kMaxJobs and keep the sum below at 999 or less, so it cannot
    // overflow. A larger kMaxJobs with four digits would need this limit raised too.
    if (value.empty() || value.size() > 3)
        return false;
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            return false;
        // "256" goes through 2, 25 and 256 and is accepted; "300" passes the length test but fails
        // the range test below.
        n = n * 10 + (c - '0');
    }
    // Zero has to be refused because nJobs 0 already means that no count was given.
    if (n < 1 || n > kMaxJobs)
        return false;
    nJobs = n;
    return true;
}
} // namespace

// Expects options with its default values, since the -1 and false defaults are how the later tests
// know that something was not given. On false, options may be partly filled and should not be
// used. Repeating an option with a single value keeps the last one, while --script and --files add
// to their lists.
bool ParseOptions(int argc, char** argv, CUpdateOptions& options, std::string& strError)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // Both start afresh for each argument, because TakeValue sets bMatched but never clears
        // it.
        bool bMatched = false;
        std::string value;
        // The same pattern serves the other options with a value: false ends the parse with the
        // message already set, bMatched means that the argument is used up, and otherwise the next
        // name is tried.
        if (!TakeValue(arg, "--folder", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            options.bFolder = true;
            options.strFolder = value;
            continue;
        }
        if (!TakeValue(arg, "--extensions", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            // The flag is kept apart from the text so that an empty list still replaces the stored
            // one; RunUpdate then refuses the run for having no extension list.
            options.bExtensions = true;
            options.strExtensions = value;
            continue;
        }
        if (!TakeValue(arg, "--script", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            options.scripts.push_back(value);
            continue;
        }
        if (!TakeValue(arg, "--site", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            // An empty strSite stands for "no --site given" in the tests below and in
            // ReadSettings, so an empty path would otherwise be dropped without a word.
            if (value.empty()) {
                strError = "--site needs the path of a site file";
                return false;
            }
            options.strSite = value;
            continue;
        }
        if (!TakeValue(arg, "--format", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            if (value != "json" && value != "text") {
                strError = "--format takes text or json, not \"" + value + "\"";
                return false;
            }
            options.bJson = value == "json";
            continue;
        }
        if (std::strcmp(arg, "--files") == 0) {
            // The names that follow, up to the next option; "-" reads them from stdin.
            options.bFiles = true;
            // A lone "-" is taken as a name, but any other argument starting with "-" ends the
            // list. A page whose name starts with "-" can be given with a path before it, as in
            // "./-a.htm".
            while (i + 1 < argc && (argv[i + 1][0] != '-' || std::strcmp(argv[i + 1], "-") == 0))
                options.files.push_back(argv[++i]);
            if (options.files.empty()) {
                strError = "--files needs the names of pages, or - to read them from stdin";
                return false;
            }
            continue;
        }
        if (!TakeValue(arg, "--min-pages", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            // The order matters: IsNumber rules out signs and empty text, and seven digits at most
            // keep atoi within an int. "1" fails the last test, since a block has to be in two
            // pages to be shared.
            if (!IsNumber(value.c_str()) || value.size() > 7 || std::atoi(value.c_str()) < 2) {
                strError = "--min-pages needs a whole number from 2 to 9999999, not \"" + value + "\"";
                return false;
            }
            options.nMinPages = std::atoi(value.c_str());
            options.bMinPages = true;
            continue;
        }
        if (!TakeValue(arg, "--jobs", argc, argv, i, value, bMatched, strError))
            return false;
        if (bMatched) {
            if (!ParseJobs(value, options.nJobs)) {
                strError = "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs) + ", not \"" +
                           value + "\"";
                return false;
            }
            continue;
        }
        // -1 means that this argument is neither switch of the pair, so the chain below goes on to
        // the other names.
        int nSubfolders = -1, nKeepLineEnds = -1;
        if (std::strcmp(arg, "--subfolders") == 0)
            nSubfolders = 1;
        else if (std::strcmp(arg, "--no-subfolders") == 0)
            nSubfolders = 0;
        else if (std::strcmp(arg, "--keep-line-ends") == 0)
            nKeepLineEnds = 1;
        else if (std::strcmp(arg, "--crlf") == 0)
            nKeepLineEnds = 0;
        if (nSubfolders >= 0) {
            // Giving the same switch twice is accepted; only the opposite one is an error,
            // whichever came first.
            if (options.nSubfolders >= 0 && options.nSubfolders != nSubfolders) {
                strError = "--subfolders and --no-subfolders exclude each other";
                return false;
            }
            options.nSubfolders = nSubfolders;
        } else if (nKeepLineEnds >= 0) {
            if (options.nKeepLineEnds >= 0 && options.nKeepLineEnds != nKeepLineEnds) {
                strError = "--keep-line-ends and --crlf exclude each other";
                return false;
            }
            options.nKeepLineEnds = nKeepLineEnds;
        } else if (std::strcmp(arg, "--replace-unlike") == 0) {
            options.bReplaceUnlike = true;
        } else if (std::strcmp(arg, "--replace-edited") == 0) {
            options.bReplaceEdited = true;
        } else if (std::strcmp(arg, "--no-site") == 0) {
            options.bNoSite = true;
        } else if (std::strcmp(arg, "--init") == 0) {
            options.bInit = true;
        } else if (std::strcmp(arg, "--check") == 0) {
            options.bCheck = true;
        } else if (std::strcmp(arg, "--diff") == 0) {
            // Setting bCheck as well makes the tests that refuse --check refuse --diff too, and
            // makes RunUpdate attach the preview.
            options.bCheck = options.bDiff = true;
        } else if (std::strcmp(arg, "--warn") == 0) {
            options.bWarn = true;
        } else if (std::strcmp(arg, "--no-journal") == 0) {
            options.bNoJournal = true;
        } else if (std::strcmp(arg, "--follow-links-out") == 0) {
            options.bFollowLinksOut = true;
        } else if (std::strcmp(arg, "--find-blocks") == 0) {
            options.bFindBlocks = true;
        } else if (std::strcmp(arg, "--history") == 0) {
            options.bHistory = true;
        } else if (std::strcmp(arg, "--undo") == 0 || std::strncmp(arg, "--undo=", 7) == 0) {
            // The number is optional: given as --undo=N, or as the next argument when it is one.
            const char* number =
                arg[6] == '=' ? arg + 7 : (i + 1 < argc && IsNumber(argv[i + 1]) ? argv[++i] : nullptr);
            options.bUndo = true;
            // Nine digits at most stay below the largest 32-bit int, 2147483647. Zero is refused
            // because nUndoRun 0 asks for the last update kept. In "--undo --quiet" the next
            // argument is no number, so it is left for the loop to read as an option.
            if (number && (!IsNumber(number) || std::strlen(number) > 9 || std::atoi(number) == 0)) {
                strError =
                    std::string("--undo takes the number of an update, as --history lists it, not ") + number;
                return false;
            }
            options.nUndoRun = number ? std::atoi(number) : 0;
        } else if (std::strcmp(arg, "--quiet") == 0) {
            options.bQuiet = true;
        } else if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            options.bHelp = true;
        } else if (std::strcmp(arg, "--version") == 0) {
            options.bVersion = true;
        } else if (arg[0] == '-') {
            strError = std::string("unknown option ") + arg;
            return false;
        } else {
            // Page names are only accepted after --files, whose loop has already taken them, so a
            // bare word that gets here belongs to nothing.
            strError = std::string("unexpected argument ") + arg;
            return false;
        }
    }
    // Looking back at the journal is a run of its own, and so is writing a site file.
    int nModes = (options.bHistory ? 1 : 0) + (options.bUndo ? 1 : 0) + (options.bInit ? 1 : 0);
    // An option listed here cannot be combined with --history or --undo. The subfolder setting is
    // compared with 0 because its default is -1, and --diff is covered by bCheck.
    bool bUpdateOptions = options.bFolder || options.bExtensions || options.nSubfolders >= 0 ||
                          !options.scripts.empty() || options.bCheck || options.bWarn || options.bNoJournal ||
                          options.bFiles || !options.strSite.empty() || options.bNoSite ||
                          options.bReplaceEdited;
    if (nModes > 1) {
        strError = options.bInit ? "--init excludes --history and --undo"
                                 : "--history and --undo exclude each other";
        return false;
    }
    if ((options.bHistory || options.bUndo) && bUpdateOptions) {
        // At most one mode is set after the test above, so the message names the right one.
        strError = std::string(options.bHistory ? "--history" : "--undo") +
                   " takes none of the options of an update";
        return false;
    }
    if (options.bInit && (options.bCheck || options.bWarn || options.bFiles || options.bNoSite ||
                          options.bReplaceUnlike || options.bReplaceEdited || options.bJson)) {
        strError = "--init takes only the folder, site file and settings it writes";
        return false;
    }
    if (options.bFolder && !options.strSite.empty() && !options.bInit) {
        strError = "--folder and --site exclude each other: a site's source folder is its site file's folder";
        return false;
    }
    // ReadSettings looks at the site path first, so without this test --no-site would have no
    // effect beside --site.
    if (options.bNoSite && !options.strSite.empty()) {
        strError = "--site and --no-site exclude each other";
        return false;
    }
    // nMinPages holds 3 by default and cannot show whether the option was given; bMinPages can.
    if (options.bMinPages && !options.bFindBlocks) {
        strError = "--min-pages goes with --find-blocks";
        return false;
    }
    // A scan reads the settings of an update and writes nothing.
    if (options.bFindBlocks && (nModes > 0 || options.bCheck || options.bWarn || options.bNoJournal ||
                                options.bFiles || options.bReplaceUnlike || options.bReplaceEdited ||
                                options.nKeepLineEnds >= 0 || options.nJobs > 0)) {
        // A job count above 0 can only come from --jobs, and nModes above 0 stands for --history,
        // --undo or --init.
        strError = "--find-blocks takes only the folder, extensions, subfolders, scripts, site and format";
        return false;
    }
    if (options.bJson && options.bHistory) {
        strError = "--history has no JSON form";
        return false;
    }
    // CUpdateApp::Run looks at --help and --version only after this returns true, so a usage error
    // elsewhere on the line is reported in their place.
    return true;
}
