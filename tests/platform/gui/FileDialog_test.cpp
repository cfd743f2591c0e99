// The file dialog answers through the modal-UI seam and starts in the
// current directory.
#include "FileDialog.h"
#include "GuiTest.h"

namespace {
// Feeds CFileDialog prepared answers through the fixture's recorder and checks both how the chosen
// path is split and what the dialog passed on. Each DoModal uses up one answer, so the order of
// fileAnswers is the order of the calls below.
class FileDialogTest : public GuiTest {};

TEST_F(FileDialogTest, TheFileDialogGoesThroughTheSeam)
{
    char cwd[MAX_PATH];
    ASSERT_GT(GetCurrentDirectory(MAX_PATH, cwd), 0u);
    m_ui.fileAnswers = {"/srv/web/sub/index.old.htm", ""};
    CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY, "Pages (*.htm)|*.htm|All Files (*.*)|*.*||");
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(dlg.GetPathName(), "/srv/web/sub/index.old.htm");
    EXPECT_EQ(dlg.GetFileName(), "index.old.htm");
    EXPECT_EQ(dlg.GetFileExt(), "htm");
    // Just the last extension is cut off: "index.old.htm" splits into "index.old" and "htm".
    EXPECT_EQ(dlg.GetFileTitle(), "index.old");
    ASSERT_EQ(m_ui.calls.size(), 1u);
    EXPECT_EQ(m_ui.calls[0].kind, "FileDialog");
    EXPECT_EQ(m_ui.calls[0].text, "Pages (*.htm)|*.htm|All Files (*.*)|*.*||");
    EXPECT_EQ(m_ui.calls[0].folder, cwd);
    EXPECT_EQ(m_ui.calls[0].type, (UINT)OFN_HIDEREADONLY);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL) << "no answer left";
    // The two cancelled runs leave the path of the last OK in place.
    EXPECT_EQ(dlg.GetPathName(), "/srv/web/sub/index.old.htm");
}
} // namespace
