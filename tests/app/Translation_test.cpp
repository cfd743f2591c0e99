// The window in another language: with a translation installed, the menus,
// the prompts and tips of the string table, the status bar, the caption, the
// Properties dialog and the about box show its texts; without one, every
// text is exactly as the resources write it.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QToolBar>
#include <QTranslator>
#include <functional>

#include "AppTest.h"
#include "TestTranslation.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {
const std::vector<TEST_MESSAGE> kGerman = {
    {"Menus", "&Options", "&Optionen"},
    {"Menus", "&Update\tF5", "&Aktualisieren\tF5"},
    {"Strings", "Update all files\nUpdate", "Alle Dateien aktualisieren\nAktualisieren"},
    {"Strings", "Ready", "Bereit"},
    {"Strings", "Mosaiker\n\nMosaik\n\n\nMosaiker.Document\nMosaik Document",
     "Mosaikierer\n\nMosaik\n\n\nMosaiker.Document\nMosaik-Dokument"},
    {"Strings", "Mosaiker properties", "Eigenschaften von Mosaiker"},
    {"Dialogs", "Source", "Quelle"},
    {"Dialogs", "&Folder:", "&Ordner:"},
    {"Platform", "Cancel", "Abbrechen"},
    {"Dialogs", "About Mosaiker",
     "\xC3\x9C"
     "ber Mosaiker"},
};

class TranslationTest : public AppTest {
protected:
    // One text the window shows: where, as the resources write it, as the
    // translation has it, and what the window shows now.
    struct Spot {
        const char* name;
        std::string written, translated;
        std::function<std::string()> shown;
    };

    static std::string Text(const QString& s) { return s.toStdString(); }
    QMenu* OptionsMenu() const
    {
        QList<QAction*> titles = FrameWidget()->findChild<QMenuBar*>()->actions();
        return titles.size() > 3 ? titles[3]->menu() : nullptr;
    }
    QAction* OptionsItem(UINT nID) const
    {
        for (QAction* a : OptionsMenu()->actions())
            if (a->data().toUInt() == nID)
                return a;
        return nullptr;
    }
    QAction* ToolButton(UINT nID) const
    {
        for (QAction* a : FrameWidget()->findChild<QToolBar*>()->actions())
            if (a->data().toUInt() == nID)
                return a;
        return nullptr;
    }
    // The texts of a dialog while it is up: its title, the first tab, the
    // first label and the button of id nButton.
    static std::vector<std::string> DialogTexts(QWidget* w, UINT nButton)
    {
        std::vector<std::string> texts{Text(w->windowTitle())};
        if (auto* tabs = w->findChild<QTabWidget*>())
            texts.push_back(Text(tabs->tabText(0)));
        for (QLabel* label : w->findChildren<QLabel*>())
            if (!label->text().isEmpty()) {
                texts.push_back(Text(label->text()));
                break;
            }
        for (QPushButton* button : w->findChildren<QPushButton*>())
            if (AfxGetWidgetHandle(button) && ::GetDlgCtrlID(AfxGetWidgetHandle(button)) == (int)nButton)
                texts.push_back(Text(button->text()));
        return texts;
    }
    // What a modal dialog opened by command nID shows; IDCANCEL or IDOK ends it.
    std::vector<std::string> ModalTexts(UINT nID, UINT nButton)
    {
        std::vector<std::string> texts;
        WhenModal([&](QWidget* w) {
            texts = DialogTexts(w, nButton);
            qobject_cast<QDialog*>(w)->reject();
        });
        Command(nID);
        return texts;
    }

    void ExpectTheWindowShows(bool bTranslated)
    {
        ASSERT_TRUE(Start());
        std::vector<Spot> spots = {
            {"the menu bar's Options", "&Options", "&Optionen", [&] { return Text(OptionsMenu()->title()); }},
            {"the Update item", "&Update\tF5", "&Aktualisieren\tF5",
             [&] { return Text(OptionsItem(ID_UPDATE)->text()); }},
            {"the Update item's prompt", "Update all files", "Alle Dateien aktualisieren",
             [&] { return Text(OptionsItem(ID_UPDATE)->statusTip()); }},
            {"the Update button's tip", "Update", "Aktualisieren",
             [&] { return Text(ToolButton(ID_UPDATE)->text()); }},
            {"the idle message", "Ready", "Bereit",
             [&] { return Frame()->m_wndStatusBar.GetPaneText(0).str(); }},
            {"the caption after the folder", "Mosaiker", "Mosaikierer",
             [&] { return Caption().substr(Caption().rfind(" - ") + 3); }},
        };
        for (const Spot& s : spots) {
            SCOPED_TRACE(s.name);
            EXPECT_EQ(s.shown(), bTranslated ? s.translated : s.written);
        }
        EXPECT_EQ(
            ModalTexts(ID_PROPERTIES, IDCANCEL),
            bTranslated
                ? (std::vector<std::string>{"Eigenschaften von Mosaiker", "Quelle", "&Ordner:", "Abbrechen"})
                : (std::vector<std::string>{"Mosaiker properties", "Source", "&Folder:", "Cancel"}));
        // The about box: its caption, the version line (untranslated) and OK.
        EXPECT_EQ(ModalTexts(ID_APP_ABOUT, IDOK), (std::vector<std::string>{bTranslated ? "\xC3\x9C"
                                                                                          "ber Mosaiker"
                                                                                        : "About Mosaiker",
                                                                            "Mosaiker Version 1.0", "OK"}));
    }
};

TEST_F(TranslationTest, WithoutATranslationTheWindowShowsTheTextsAsWritten)
{
    ExpectTheWindowShows(false);
}

TEST_F(TranslationTest, AnInstalledTranslationReachesTheWindow)
{
    ASSERT_TRUE(MakeTranslationFile(site / "mosaiker_de.qm", kGerman));
    QTranslator translator;
    ASSERT_TRUE(translator.load(QString::fromStdString(site / "mosaiker_de.qm")));
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    ExpectTheWindowShows(true);
}
} // namespace
