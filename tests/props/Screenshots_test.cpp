// Pictures of the Properties dialog's pages, written only
// when MOSAIKER_SCREENSHOT_DIR names a folder (for the documentation).
#include <QTabWidget>

#include "Menus.h"
#include "PropSheet.h"
#include "PropsTest.h"

namespace {
class ScreenshotTest : public DocumentTest {
protected:
    void SetUp() override
    {
        DocumentTest::SetUp();
        m_out = qEnvironmentVariable("MOSAIKER_SCREENSHOT_DIR");
        if (m_out.isEmpty())
            GTEST_SKIP() << "MOSAIKER_SCREENSHOT_DIR is not set";
        ResRegisterToolBars(); // the application icon
        // Settings as a user might have them, rather than the test's folders.
        m_doc.m_data.m_strFolder = "/srv/www/site/";
        for (int i = 0; i < m_doc.m_data.m_scripts.GetSize(); ++i)
            m_doc.m_data.m_scripts.ElementAt(i).m_strPath = "/srv/www/js/";
    }
    QString m_out;
};

TEST_F(ScreenshotTest, PropertyPages)
{
    CPropSheet sheet;
    WhenModal([&](QWidget* w) {
        EXPECT_TRUE(w->grab().save(m_out + "/props-source.png"));
        w->findChild<QTabWidget*>()->setCurrentIndex(1);
        SelectRow(sheet.m_page2.m_hWndList, 1); // Move Up enabled, Move Down not
        AfxGetWidget(sheet.m_page2.m_hWndList)->setFocus();
        EXPECT_TRUE(w->grab().save(m_out + "/props-scripts.png"));
        sheet.EndDialog(IDCANCEL);
    });
    sheet.DoModal();
}
} // namespace
