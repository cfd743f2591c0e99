// The Qt backend of the modal UI: message boxes with the system's buttons
// and icons, and the file dialog's filters.
#include <QAbstractButton>
#include <QMessageBox>

#include "GuiTest.h"
#include "ModalUI_qt.h"

namespace {

class QtModalUITest : public GuiTest {
protected:
    CQtModalUI qtUI;
};

TEST_F(QtModalUITest, MessageBoxShowsTheButtonsOfItsTypeAndReturnsTheOneChosen)
{
    const struct {
        const char* name;
        UINT type;
        QMessageBox::StandardButton click; // NoButton: press Escape
        int result;
        QMessageBox::StandardButtons buttons;
        QMessageBox::Icon icon;
    } cases[] = {
        {"ok", MB_OK | MB_ICONHAND, QMessageBox::Ok, IDOK, QMessageBox::Ok, QMessageBox::Critical},
        {"no", MB_YESNO | MB_ICONQUESTION, QMessageBox::No, IDNO, QMessageBox::Yes | QMessageBox::No,
         QMessageBox::Question},
        {"yes", MB_YESNOCANCEL | MB_ICONEXCLAMATION, QMessageBox::Yes, IDYES,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Warning},
        {"escape is cancel", MB_OKCANCEL | MB_ICONINFORMATION, QMessageBox::NoButton, IDCANCEL,
         QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Information},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QMessageBox::StandardButtons shown;
        QMessageBox::Icon icon = QMessageBox::NoIcon;
        QString text, title;
        WhenModal([&](QWidget* w) {
            auto* box = qobject_cast<QMessageBox*>(w);
            ASSERT_NE(box, nullptr);
            shown = box->standardButtons();
            icon = box->icon();
            text = box->text();
            title = box->windowTitle();
            if (c.click == QMessageBox::NoButton)
                box->reject();
            else
                box->button(c.click)->click();
        });
        EXPECT_EQ(qtUI.MessageBox(nullptr, "Text", "Caption:", c.type), c.result);
        EXPECT_EQ(shown, c.buttons);
        EXPECT_EQ(icon, c.icon);
        EXPECT_EQ(text, "Text");
        EXPECT_EQ(title, "Caption:");
    }
}

TEST_F(QtModalUITest, FileFiltersBecomeQtNameFilters)
{
    EXPECT_EQ(AfxQtNameFilters("Scripts Files (*.js;*.vbs)|*.js;*.vbs|All Files (*.*)|*.*||"),
              (QStringList{"Scripts Files (*.js *.vbs)", "All Files (*)"}));
    EXPECT_EQ(AfxQtNameFilters("Pages|*.htm;*.html||"), QStringList{"Pages (*.htm *.html)"});
    EXPECT_TRUE(AfxQtNameFilters("").isEmpty());
}

} // namespace
