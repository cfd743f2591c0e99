// The rich edit control: text put in at the selection in the format set for
// it, as a coloured log is filled, and read back as plain text.
#include <QTextBlock>
#include <QTextEdit>

#include "ControlTest.h"
#include "RichEdit.h"

namespace {
// Fills a read-only rich edit control through window messages, as a log window would, and checks
// the outcome both as plain text and in the QTextEdit's document. The fixture creates the control
// under a recording parent and destroys it before that parent. Its helpers append coloured text
// and read the whole text back.
class RichEditTest : public GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        ASSERT_TRUE(m_parent.Create());
        m_h = AfxCreateControl(nullptr, RICHEDIT_CLASS, "",
                               WS_CHILD | WS_VISIBLE | ES_MULTILINE | ES_READONLY | ES_AUTOHSCROLL, 0,
                               CRect(0, 0, 300, 200), &m_parent, 1041, nullptr);
        ASSERT_NE(m_h, nullptr);
    }
    void TearDown() override
    {
        AfxDestroyHandle(m_h);
        m_parent.DestroyWindow();
        GuiTest::TearDown();
    }
    // The order matters: the selection is first moved to the end, the colour is then set for that
    // empty selection, and the text inserted there takes it.
    void Append(const char* text, COLORREF color)
    {
        CHARFORMAT2 cf;
        cf.dwMask = CFM_COLOR;
        cf.crTextColor = color;
        ::SendMessage(m_h, EM_SETSEL, (WPARAM)-1, -1);
        ::SendMessage(m_h, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
        ::SendMessage(m_h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(text));
    }
    QTextEdit* Edit() const { return qobject_cast<QTextEdit*>(AfxGetWidget(m_h)); }
    std::string Text() const
    {
        // WM_GETTEXT needs room for the closing null, hence the extra character; resizing to the
        // returned length drops it again.
        std::string text((size_t)::SendMessage(m_h, WM_GETTEXTLENGTH) + 1, '\0');
        text.resize((size_t)::SendMessage(m_h, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0])));
        return text;
    }

    CRecordingWnd m_parent;
    HWND m_h = nullptr;
};

TEST_F(RichEditTest, TextGoesInAtTheEndInTheFormatSetForIt)
{
    Append("-old\n", RGB(176, 0, 0));
    Append("+new", RGB(0, 120, 0));
    EXPECT_EQ(Text(), "-old\n+new");
    EXPECT_EQ(::SendMessage(m_h, EM_GETLINECOUNT), 2);
    QTextBlock first = Edit()->document()->begin();
    // Each line is a block of its own, and its first fragment carries the colour given to its
    // Append.
    EXPECT_EQ(first.begin().fragment().charFormat().foreground().color(), QColor(176, 0, 0));
    EXPECT_EQ(first.next().begin().fragment().charFormat().foreground().color(), QColor(0, 120, 0));
    // Read-only stops typing, but the inserts sent as messages above still went in.
    EXPECT_TRUE(Edit()->isReadOnly());
    EXPECT_EQ(Edit()->lineWrapMode(), QTextEdit::NoWrap) << "ES_AUTOHSCROLL: long lines scroll";

    // A selection is replaced; a new text starts over in the default format.
    ::SendMessage(m_h, EM_SETSEL, 1, 4);
    ::SendMessage(m_h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("gone"));
    // The range 1 to 4 covers "old" and leaves out position 4, so the minus sign and line break
    // stay.
    EXPECT_EQ(Text(), "-gone\n+new");
    ::SendMessage(m_h, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("plain"));
    ::SendMessage(m_h, EM_SETSEL, (WPARAM)-1, -1);
    ::SendMessage(m_h, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(" text"));
    EXPECT_EQ(Text(), "plain text");
    QTextBlock block = Edit()->document()->begin();
    // No fragment may carry a foreground, so the earlier green has not leaked into the appended
    // text.
    for (QTextBlock::iterator it = block.begin(); !it.atEnd(); ++it)
        EXPECT_FALSE(it.fragment().charFormat().hasProperty(QTextFormat::ForegroundBrush));
}
} // namespace
