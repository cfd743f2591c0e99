// Pictures of the main window after an update over a few pages of a real
// site and of the about box, written only when MOSAIKER_SCREENSHOT_DIR names a folder (for the
// documentation: `make screenshot`).
#include <QDir>
#include <QFile>
#include <QWidget>
#include <sys/stat.h>

#include "AboutDlg.h"
#include "AppTest.h"
#include "platform/gui/GuiTest.h"
#include "resource.h"

namespace {

// The shared corpus sits beside the project.
const char* const kCorpus = MOSAIKER_SOURCE_DIR "/../shared/corpus/wordsandbuttons";

// Copies the bytes only: the corpus may be read-only, the copy must not be.
bool CopyFile(const QString& from, const QString& to)
{
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return false;
    QDir().mkpath(QFileInfo(to).path());
    QFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write(in.readAll());
    out.close();
    return chmod(QFile::encodeName(to).constData(), 0644) == 0;
}

class ScreenshotTest : public AppTest {
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        m_out = qEnvironmentVariable("MOSAIKER_SCREENSHOT_DIR");
        if (m_out.isEmpty())
            GTEST_SKIP() << "MOSAIKER_SCREENSHOT_DIR is not set";
    }
    QString m_out;
};

TEST_F(ScreenshotTest, MainWindowAfterAnUpdate)
{
    if (!QDir(kCorpus).exists())
        GTEST_SKIP() << "no corpus at " << kCorpus;
    QString root = QString::fromStdString(site.path());
    const char* pages[] = {
        "exp/mesh_generation/distance_to_cells.html",
        "exp/mesh_generation/distance_to_mesh.html",
        "exp/mesh_generation/metapoles.html",
        "exp/splixels/distance_function_to_splixels.html",
        "talks/2018_KAC_3/index.html",
        "talks/2019_KAC/p2_2.html", // blocks of a script that is not registered
        "talks/2019_KAC/p2_3.html",
    };
    for (const char* page : pages)
        ASSERT_TRUE(CopyFile(QString(kCorpus) + "/site/" + page, root + "www/" + page)) << page;
    std::string script = site.path() + "js/mesh-distance-fn.js";
    ASSERT_TRUE(CopyFile(QString(kCorpus) + "/scripts/mesh-distance-fn.js", QString::fromStdString(script)));

    StoreString("Folders", "Source", (site.path() + "www/").c_str());
    ASSERT_TRUE(Start());
    AddScript(script, ReadFileBytes(script));
    FrameWidget()->resize(760, 420);
    Pump();
    Command(ID_UPDATE);
    Pump();
    theApp.OnIdle(0);
    Pump();
    ASSERT_EQ(Doc()->m_sources.GetSize(), 7);
    // Paths as a user's would read, rather than the test's temporary folder.
    auto neutral = [this](const CString& path) {
        std::string p = path.str();
        return CString(p.find(site.path()) == 0 ? "/srv/" + p.substr(site.path().size()) : p);
    };
    for (int i = 0; i < Doc()->m_sources.GetSize(); ++i) {
        CSource* pSource = static_cast<CSource*>(Doc()->m_sources.GetAt(i));
        pSource->m_strFolder = neutral(pSource->m_strFolder);
        for (int j = 0; j < pSource->m_scriptPaths.GetSize(); ++j)
            pSource->m_scriptPaths.SetAt(j, neutral(pSource->m_scriptPaths.GetAt(j)));
    }
    View()->Invalidate();
    Pump();
    EXPECT_TRUE(FrameWidget()->grab().save(m_out + "/main-window.png"));
}

TEST_F(ScreenshotTest, AboutBox)
{
    ASSERT_TRUE(Start());
    CAboutDlg about;
    WhenModal([&](QWidget* w) {
        EXPECT_TRUE(w->grab().save(m_out + "/about.png"));
        about.EndDialog(IDOK);
    });
    about.DoModal();
}

} // namespace
