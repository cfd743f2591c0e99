#include "CommandLine.h"

#include <QCommandLineParser>
#include <QStringList>

#include "BuildInfo.h"

namespace {
const char* const kProgram = "mosaiker";

const char* const kDescription =
    "Keeps the shared script blocks of hand-written web pages in step with their script\n"
    "files. Options > Properties registers the script files and names the source folder,\n"
    "the extension list and whether subfolders count; Options > Update rewrites every\n"
    "matching page and shows what it did. The settings live in your profile.\n"
    "mosaiker-update runs the same update from the console.\n"
    "\n"
    "Qt's own options, such as -platform NAME and -style NAME, are passed to Qt.";

// Where users tell the project what went wrong; help2man makes it the man
// page's REPORTING BUGS.
const char* const kReportBugs = "Report bugs to: https://www.example.org/mosaiker/issues";

// The options QGuiApplication, QApplication and the X11 platform take from
// the command line themselves; they must not count as unknown here.
struct QT_OPTION {
    const char* pszName;
    bool bValue;
};
// bValue tells the parser whether the next word belongs to the option: in "-platform offscreen"
// the second word is the value, while after "-reverse" it is read on its own. The values are not
// used here.
const QT_OPTION g_qtOptions[] = {
    {"platform", true},
    {"platformpluginpath", true},
    {"platformtheme", true},
    {"plugin", true},
    {"qwindowgeometry", true},
    {"geometry", true},
    {"qwindowtitle", true},
    {"title", true},
    {"qwindowicon", true},
    {"icon", true},
    {"session", true},
    {"style", true},
    {"stylesheet", true},
    {"display", true},
    {"name", true},
    {"visual", true},
    {"qmljsdebugger", true},
    {"reverse", false},
    {"widgetcount", false},
    {"testability", false},
    {"nograb", false},
    {"dograb", false},
    {"sync", false},
};

int Handle(int argc, char** argv, std::FILE* pOut, std::FILE* pErr)
{
    QCommandLineParser parser;
    // Qt's options are words after one dash, as "-platform offscreen".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(QString::fromUtf8(kDescription));
    QCommandLineOption help(QStringList{"h", "help"}, "Show this help and exit.");
    QCommandLineOption version(QStringList{"v", "version"}, "Show the program's version and exit.");
    QCommandLineOption print(QStringList{"p"}, "Print the report on the default printer and exit (also /p).");
    QCommandLineOption printTo(
        QStringList{"pt"},
        "Print the report on PRINTER and exit (also /pt); a PRINTER ending in .pdf is that "
        "PDF file.",
        "PRINTER");
    parser.addOption(help);
    parser.addOption(version);
    parser.addOption(print);
    parser.addOption(printTo);
    for (const QT_OPTION& o : g_qtOptions) {
        QCommandLineOption option(QString::fromLatin1(o.pszName), QString(),
                                  o.bValue ? QStringLiteral("value") : QString());
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }

    QStringList args;
    for (int i = 0; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    if (!parser.parse(args)) {
        std::fprintf(pErr, "%s: %s (see %s --help)\n", kProgram, parser.errorText().toLocal8Bit().constData(),
                     kProgram);
        return 2;
    }
    if (parser.isSet(help)) {
        // Qt names the program by its path, or by a placeholder while there is
        // no application object: the usage line names it as the user calls it.
        QString text = parser.helpText();
        text = QStringLiteral("Usage: %1 [options]").arg(QString::fromLatin1(kProgram)) +
               text.mid(text.indexOf('\n'));
        text += QStringLiteral("\n%1\n").arg(QString::fromLatin1(kReportBugs));
        std::fputs(text.toLocal8Bit().constData(), pOut);
        return 0;
    }
    if (parser.isSet(version)) {
        std::fprintf(pOut, "%s %s\n", kProgram, MOSAIKER_VERSION);
        return 0;
    }
    return kStartWindow;
}
} // namespace

int HandleCommandLine(int argc, char** argv, std::FILE* pOut, std::FILE* pErr)
{
    // An exception from the parsing becomes status 1, distinct from the 2 of a usage error.
    try {
        return Handle(argc, argv, pOut, pErr);
    } catch (...) {
        std::fprintf(pErr, "%s: cannot read the command line\n", kProgram);
        return 1;
    }
}
