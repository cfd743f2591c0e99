// Every text the window shows is marked for translation: lupdate, run on the
// window program's sources as the build runs it, finds each string of the
// string table, each menu text and each dialog caption and control text, and
// the template in i18n/ holds exactly the texts it finds, untranslated. A new
// text without its mark, or one the template lacks, fails here.
#include <QFile>
#include <QProcess>
#include <QStringList>
#include <QXmlStreamReader>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "Controls.h"
#include "DialogTemplate.h"
#include "Dialogs.h"
#include "Menu.h"
#include "Menus.h"
#include "Progress.h"
#include "Strings.h"
#include "TestUtil.h"

namespace {
// Ordering uses the four identifying texts and leaves out translation, numerus and forms. Two
// messages that differ only in their translation are therefore equal to a std::set, which keeps
// the first of them.
struct TS_MESSAGE {
    std::string context, source, comment, extraComment, translation;
    bool numerus = false;
    std::vector<std::string> forms; // a numerus message's translations
    bool operator<(const TS_MESSAGE& o) const
    {
        return std::tie(context, source, comment, extraComment) <
               std::tie(o.context, o.source, o.comment, o.extraComment);
    }
};

// The label leaves out both comments, so a message whose comment alone changed is listed twice
// under the same label: as missing with the new comment and as stale with the old one.
std::string Where(const TS_MESSAGE& m)
{
    return m.context + ": \"" + m.source + "\"";
}

// The messages of a .ts file; an error leaves a failure.
std::vector<TS_MESSAGE> ReadTs(const std::string& path)
{
    std::vector<TS_MESSAGE> messages;
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "cannot open " << path;
        return messages;
    }
    QXmlStreamReader xml(&file);
    std::string context;
    // Points into messages, where a later push_back may move the elements. It stays valid because
    // it is set again right after each push_back, the only call that grows the vector.
    TS_MESSAGE* pMessage = nullptr;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        QStringView name = xml.name();
        // These two wrap everything else; reaching the last branch, they would be skipped with all
        // their content and no message would be read.
        if (name == u"TS" || name == u"context") {
            continue; // look inside
        } else if (name == u"name") {
            // The name comes before the messages of its context and holds for each of them until
            // the next name is read.
            context = xml.readElementText().toStdString();
        } else if (name == u"message") {
            messages.push_back(TS_MESSAGE{context, {}, {}, {}, {}, false, {}});
            pMessage = &messages.back();
            // Must be read while the reader still stands on the message's start tag, since the
            // translation branches below choose by it.
            pMessage->numerus = xml.attributes().value(QStringLiteral("numerus")) == QStringLiteral("yes");
        } else if (pMessage && name == u"source") {
            pMessage->source = xml.readElementText().toStdString();
        } else if (pMessage && name == u"comment") {
            pMessage->comment = xml.readElementText().toStdString();
        } else if (pMessage && name == u"extracomment") {
            pMessage->extraComment = xml.readElementText().toStdString();
        } else if (pMessage && name == u"translation" && pMessage->numerus) {
            // readElementText raises an error when it meets a child element, so a numerus
            // translation is entered and its forms are read one by one.
            continue; // its numerus forms follow
        } else if (pMessage && name == u"numerusform") {
            pMessage->forms.push_back(xml.readElementText().toStdString());
            // Joining the forms lets one emptiness test serve both kinds of message: "%n page" and
            // "%n pages" give "%n page%n pages", while two blank forms leave translation empty.
            pMessage->translation += pMessage->forms.back();
        } else if (pMessage && name == u"translation") {
            pMessage->translation = xml.readElementText().toStdString();
        } else {
            // Steps over the element with its whole subtree, so nothing nested in it can be taken
            // for a field of the message.
            xml.skipCurrentElement();
        }
    }
    // A parse error also ends the loop, as atEnd() then returns true; the messages read up to that
    // point are still returned.
    if (xml.hasError())
        ADD_FAILURE() << path << ": " << xml.errorString().toStdString();
    return messages;
}

// What lupdate finds in the sources, with the build's options.
std::vector<TS_MESSAGE> FoundBySources()
{
    TempDir dir;
    // The result goes to a file of its own and not to the held template, because lupdate merges
    // into an existing file and would mix its messages with the found ones.
    std::string tsPath = dir / "found.ts";
    // Splits at every space, so a single option can't contain one; doubled spaces yield no blank
    // arguments.
    QStringList args = QString::fromUtf8(MOSAIKER_LUPDATE_OPTIONS).split(' ', Qt::SkipEmptyParts);
    // The @ makes lupdate read the list of sources from the named file. The macro has to be a
    // string literal, as it is joined to "@" at compile time.
    args << QStringLiteral("@" MOSAIKER_LUPDATE_SOURCES) << QStringLiteral("-ts")
         << QString::fromStdString(tsPath);
    QProcess lupdate;
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(MOSAIKER_LUPDATE), args);
    // waitForFinished is false when the program can't start or runs longer than two minutes. It
    // has to come first, since the exit status and code mean something only once the process has
    // ended; a crash shows in the status, not reliably in the code.
    bool ok = lupdate.waitForFinished(120000) && lupdate.exitStatus() == QProcess::NormalExit &&
              lupdate.exitCode() == 0;
    std::string output = lupdate.readAll().toStdString();
    if (!ok) {
        ADD_FAILURE() << "lupdate failed: " << output;
        return {};
    }
    return ReadTs(tsPath);
}

// The texts of the window's resources, each with the context its loader
// translates it in.
struct WINDOW_TEXT {
    std::string context, text, where;
};

std::vector<WINDOW_TEXT> WindowTexts()
{
    // Registration comes before the lookups below, which search for resources by number.
    ResRegisterStrings();
    ResRegisterMenus();
    ResRegisterDialogs();
    std::vector<WINDOW_TEXT> texts;
    // Trying each nonzero 16-bit ID picks up a new resource with no list to maintain here. The
    // three lookups are independent, so one number may name a string, a menu and a dialog at once.
    for (UINT nID = 1; nID <= 0xFFFF; ++nID) {
        std::string id = std::to_string(nID);
        if (auto psz = static_cast<LPCTSTR>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_STRING)))
            texts.push_back({"Strings", psz, "string " + id});
        if (auto* pMenu =
                static_cast<const AFX_MENU_RESOURCE*>(AfxFindResourceData(MAKEINTRESOURCE(nID), RT_MENU)))
            for (int i = 0; i < pMenu->nItems; ++i)
                if (pMenu->pItems[i].lpszText && *pMenu->pItems[i].lpszText)
                    texts.push_back({"Menus", pMenu->pItems[i].lpszText, "menu " + id});
        if (const DLGTEMPLATE_* pDialog = AfxFindDialogTemplate(nID)) {
            if (pDialog->lpszCaption && *pDialog->lpszCaption)
                texts.push_back({"Dialogs", pDialog->lpszCaption, "caption of dialog " + id});
            for (int i = 0; i < pDialog->nItems; ++i) {
                const DLGITEMTEMPLATE_& item = pDialog->pItems[i];
                // An icon's text names its resource; a progress bar shows none.
                bool bIcon = !qstricmp(item.lpszClass, "Static") && (item.dwStyle & SS_TYPEMASK) == SS_ICON;
                // Class names are compared without regard to case. The mask strips the style bits
                // that don't select the static's type: 0x103 & 0x1F gives 3, which is SS_ICON, so
                // an icon with extra styles is still skipped.
                if (bIcon || !qstricmp(item.lpszClass, PROGRESS_CLASS) || !item.lpszText || !*item.lpszText)
                    continue;
                texts.push_back({"Dialogs", item.lpszText, "control of dialog " + id});
            }
        }
    }
    return texts;
}

// The check runs one way: texts found in the sources but shown by no resource are accepted.
// Context counts too, so a menu text marked under "Dialogs" is reported as missing.
TEST(TemplateTest, LupdateFindsEveryTextTheWindowShows)
{
    std::set<std::pair<std::string, std::string>> found;
    for (const TS_MESSAGE& m : FoundBySources())
        found.insert({m.context, m.source});
    // Guards against an empty pass: if a kind of resource yielded no texts, none of them could be
    // missing.
    std::set<std::string> kinds;
    std::string missing;
    for (const WINDOW_TEXT& t : WindowTexts()) {
        kinds.insert(t.context);
        if (!found.count({t.context, t.text}))
            missing += "\n  " + t.where + ": \"" + t.text + "\"";
    }
    EXPECT_EQ(kinds, (std::set<std::string>{"Dialogs", "Menus", "Strings"}))
        << "every kind of resource was read";
    EXPECT_TRUE(missing.empty()) << "texts without a QT_TRANSLATE_NOOP mark of their kind:" << missing;
    // The layer's own texts and those written in code are found too.
    for (const auto& text : std::vector<std::pair<std::string, std::string>>{
             {"Platform", "&Apply"}, {"Platform", "Access is denied."}, {"Messages", "Error:"}})
        EXPECT_TRUE(found.count(text)) << text.first << ": " << text.second;
}

TEST(TemplateTest, TheTemplateHoldsTheTextsOfTheSourcesUntranslated)
{
    std::vector<TS_MESSAGE> found = FoundBySources();
    std::vector<TS_MESSAGE> held = ReadTs(MOSAIKER_SOURCE_DIR "/i18n/mosaiker.ts");
    // Without this, a failed lupdate run would also list the whole template as stale.
    ASSERT_FALSE(found.empty());
    std::set<TS_MESSAGE> foundSet(found.begin(), found.end()), heldSet(held.begin(), held.end());
    std::string missing, stale, translated;
    for (const TS_MESSAGE& m : foundSet)
        if (!heldSet.count(m))
            missing += "\n  " + Where(m);
    for (const TS_MESSAGE& m : heldSet)
        if (!foundSet.count(m))
            stale += "\n  " + Where(m);
    // Goes through the vector, not heldSet, because the set may have dropped a translated message
    // equal in key to an untranslated one.
    for (const TS_MESSAGE& m : held)
        if (!m.translation.empty())
            translated += "\n  " + Where(m);
    const char* fix = "\n(make translations brings i18n/mosaiker.ts up to date)";
    EXPECT_TRUE(missing.empty()) << "texts of the sources the template lacks:" << missing << fix;
    EXPECT_TRUE(stale.empty()) << "texts of the template no source has:" << stale << fix;
    EXPECT_TRUE(translated.empty()) << "the template translates:" << translated;
}

// Every text that counts has its English forms, one and many, each with its
// number, so that no window text reads "1 pages".
TEST(TemplateTest, EveryTextThatCountsHasItsEnglishPluralForms)
{
    std::set<std::pair<std::string, std::string>> counting;
    for (const TS_MESSAGE& m : FoundBySources())
        if (m.numerus)
            counting.insert({m.context, m.source});
    ASSERT_FALSE(counting.empty());
    std::set<std::pair<std::string, std::string>> held;
    for (const TS_MESSAGE& m : ReadTs(MOSAIKER_SOURCE_DIR "/i18n/mosaiker_en.ts")) {
        SCOPED_TRACE(Where(m));
        EXPECT_TRUE(m.numerus) << "the plural file holds only texts that count";
        // Stops the test before forms[0] and forms[1] are read from a shorter vector.
        ASSERT_EQ(m.forms.size(), 2u);
        for (const std::string& form : m.forms)
            EXPECT_NE(form.find("%n"), std::string::npos) << form;
        // A form copied from a source text such as "%n page(s)" has its number but is neither
        // singular nor plural, so it fails here.
        EXPECT_EQ(m.forms[0].find("(s)"), std::string::npos) << m.forms[0];
        EXPECT_EQ(m.forms[1].find("(s)"), std::string::npos) << m.forms[1];
        held.insert({m.context, m.source});
    }
    // Equality works both ways: a counting text without forms fails, and so does an entry whose
    // text the sources no longer count.
    EXPECT_EQ(held, counting) << "make translations brings i18n/mosaiker_en.ts up to date; fill in its forms";
}
} // namespace
