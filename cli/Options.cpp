#include "Options.h"

#include <cstring>

// Laid out as help2man reads it (the man page is made from it): the synopsis
// on one line, then the "Options:" and "Exit status:" sections.
const char* const kUsage =
    "Usage: mosaiker-update [--folder DIR] [--script FILE]... [OPTION]...\n"
    "\n"
    "Updates every page of the source folder so that each marked block holds the current\n"
    "text of its script file, then prints what was done. Without options it runs the\n"
    "settings stored by Mosaiker; it reads them and never writes them.\n"
    "\n"
    "Options:\n"
    "  --folder DIR        the source folder for this run\n"
    "  --extensions LIST   the extension list for this run, such as html,htm,asp\n"
    "  --subfolders        walk the subfolders too\n"
    "  --no-subfolders     only the folder's own files\n"
    "  --script FILE       a script file to insert (repeat for more); replaces the stored list\n"
    "  --keep-line-ends    write each page with the line end of its first line break\n"
    "  --crlf              write every page with CR LF line ends (the stored setting aside)\n"
    "  --replace-unlike    also replace a block that does not look like its script, with the\n"
    "                      first script whose end mark closes it\n"
    "  --check             write nothing: show what an update would do, \" (changed)\" after\n"
    "                      each page it would change; exit 1 if some page would change or fail\n"
    "                      or blocks unlike their script would be left\n"
    "  --diff              like --check, with a unified diff of every page that would change\n"
    "  --warn              before an update writes, warn of marks that do not pair up\n"
    "                      (--check and --diff always do)\n"
    "  --quiet             no progress bar\n"
    "  --help              this text\n"
    "  --version           the program's version\n"
    "\n"
    "Exit status:\n"
    "  0  all went well (for --check: nothing would change)\n"
    "  1  some page failed, blocks unlike their script were left unchanged, or the run\n"
    "     was refused (for --check: also when some page would change)\n"
    "  2  a usage error\n";

namespace {
// "--name VALUE" or "--name=VALUE".
bool TakeValue(const char* arg, const char* name, int argc, char** argv, int& i, std::string& value,
               bool& bMatched, std::string& strError)
{
    size_t n = std::strlen(name);
    if (std::strncmp(arg, name, n) != 0 || (arg[n] != 0 && arg[n] != '='))
        return true;
    bMatched = true;
    if (arg[n] == '=') {
        value = arg + n + 1;
        return true;
    }
    if (i + 1 >= argc) {
        strError = std::string("option ") + name + " needs a value";
        return false;
    }
    value = argv[++i];
    return true;
}
} // namespace

bool ParseOptions(int argc, char** argv, CUpdateOptions& options, std::string& strError)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        bool bMatched = false;
        std::string value;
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
        } else if (std::strcmp(arg, "--check") == 0) {
            options.bCheck = true;
        } else if (std::strcmp(arg, "--diff") == 0) {
            options.bCheck = options.bDiff = true;
        } else if (std::strcmp(arg, "--warn") == 0) {
            options.bWarn = true;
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
            strError = std::string("unexpected argument ") + arg;
            return false;
        }
    }
    return true;
}
