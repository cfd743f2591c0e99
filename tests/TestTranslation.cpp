/*
 * Writes the messages as an XML .ts file and runs lrelease on it to get the .qm. Each message gets
 * a context element of its own, and its three texts go through Escaped so that they cannot break
 * the markup.
 */
#include "TestTranslation.h"

#include <QProcess>
#include <QStringList>
#include <cstdio>
#include <fstream>

namespace {
std::string Escaped(const std::string& text)
{
    std::string out;
    for (char ch : text) {
        switch (ch) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += ch;
        }
    }
    return out;
}
} // namespace

bool MakeTranslationFile(const std::string& qmPath, const std::vector<TEST_MESSAGE>& messages)
{
    // "/tmp/de.qm" gives "/tmp/de.ts".
    std::string tsPath = qmPath.substr(0, qmPath.rfind('.')) + ".ts";
    {
        // The inner block ends the stream's life, which flushes and closes the file before
        // lrelease reads it.
        std::ofstream ts(tsPath, std::ios::binary);
        ts << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!DOCTYPE TS>\n<TS version=\"2.1\" "
              "language=\"de\">\n";
        for (const TEST_MESSAGE& m : messages)
            ts << "<context><name>" << Escaped(m.context) << "</name><message><source>" << Escaped(m.source)
               << "</source><translation>" << Escaped(m.translation)
               << "</translation></message></context>\n";
        ts << "</TS>\n";
        if (!ts)
            return false;
    }
    QProcess lrelease;
    lrelease.setProcessChannelMode(QProcess::MergedChannels);
    lrelease.start(QStringLiteral(MOSAIKER_LRELEASE),
                   {QString::fromStdString(tsPath), QStringLiteral("-qm"), QString::fromStdString(qmPath)});
    // waitForFinished is also false when lrelease cannot start or takes over 60 seconds. The exit
    // code means something only after a normal exit, so it is tested last.
    bool ok = lrelease.waitForFinished(60000) && lrelease.exitStatus() == QProcess::NormalExit &&
              lrelease.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "lrelease: %s\n", lrelease.readAll().constData());
    return ok;
}
