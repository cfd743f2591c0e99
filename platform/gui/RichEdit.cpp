/*
 * Answers the rich edit messages for selection, insertion, formatting and background on a
 * QTextEdit. The state that links them is m_format: EM_SETCHARFORMAT changes it, EM_REPLACESEL
 * inserts with it, and SetText resets it. To add coloured text, a caller moves the selection to
 * the end, sets the format and then replaces the selection, in that order.
 */
#include "RichEdit.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>

#include "Gdi.h"

namespace {
class CRichEditImpl : public CQtControlImpl {
public:
    CRichEditImpl(QTextEdit* pEdit, DWORD dwStyle) : CQtControlImpl(pEdit, dwStyle) {}

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        QTextEdit* edit = Edit();
        if (!edit)
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        switch (message) {
        case EM_SETSEL: {
            QTextCursor cursor = edit->textCursor();
            // The count includes the closing paragraph mark, so "abc" counts 4 and its last
            // position is 3. Negative or too large values become that end: 0 and -1 select
            // everything, and -1 twice puts the caret at the end.
            int nEnd = (int)edit->document()->characterCount() - 1;
            int nStart = (int)wParam < 0 || (int)wParam > nEnd ? nEnd : (int)wParam;
            int nStop = (int)lParam < 0 || (int)lParam > nEnd ? nEnd : (int)lParam;
            cursor.setPosition(nStart);
            cursor.setPosition(nStop, QTextCursor::KeepAnchor);
            edit->setTextCursor(cursor);
            return 0;
        }
        case EM_REPLACESEL: {
            QTextCursor cursor = edit->textCursor();
            cursor.insertText(AfxToQString(reinterpret_cast<LPCTSTR>(lParam)), m_format);
            // textCursor returns a copy, so it has to be set back. It then stands behind the new
            // text, and the next insertion continues there.
            edit->setTextCursor(cursor);
            return 0;
        }
        case EM_SETCHARFORMAT: {
            const auto* pFormat = reinterpret_cast<const CHARFORMAT2*>(lParam);
            if (!pFormat || !(wParam & SCF_SELECTION))
                return 0;
            // Only the attributes named in dwMask change and the others keep their last value: a
            // call for colour followed by one for bold leaves both set for the next text.
            if (pFormat->dwMask & CFM_COLOR)
                m_format.setForeground(AfxToQColor(pFormat->crTextColor));
            if (pFormat->dwMask & CFM_BACKCOLOR)
                m_format.setBackground(AfxToQColor(pFormat->crBackColor));
            if (pFormat->dwMask & CFM_BOLD)
                m_format.setFontWeight((pFormat->dwEffects & CFE_BOLD) ? QFont::Bold : QFont::Normal);
            QTextCursor cursor = edit->textCursor();
            // The whole collected format is merged into the selection, including attributes from
            // earlier calls.
            if (cursor.hasSelection())
                cursor.mergeCharFormat(m_format);
            return 1;
        }
        case EM_SETBKGNDCOLOR: {
            QPalette palette = edit->palette();
            palette.setColor(QPalette::Base, AfxToQColor((COLORREF)lParam));
            edit->setPalette(palette);
            return 0;
        }
        case EM_GETLINECOUNT:
            return edit->document()->blockCount();
        default:
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        }
    }

protected:
    QTextEdit* Edit() const { return qobject_cast<QTextEdit*>(m_pWidget.data()); }
    CString GetText() override { return Edit() ? AfxFromQString(Edit()->toPlainText()) : CString(); }
    // A new text starts in the default format.
    void SetText(const CString& text) override
    {
        if (QTextEdit* edit = Edit()) {
            m_format = QTextCharFormat();
            edit->setCurrentCharFormat(m_format);
            edit->setPlainText(AfxToQString(text));
        }
    }

private:
    QTextCharFormat m_format; // for the text put in next
};
} // namespace

CQtControlImpl* AfxNewRichEditImpl(QWidget* pParent, DWORD dwStyle)
{
    auto* edit = new QTextEdit(pParent);
    // Pasted text loses its own formatting, so formats come only through the messages.
    edit->setAcceptRichText(false);
    // Read-only stops the user's typing, not EM_REPLACESEL, which edits through a text cursor.
    edit->setReadOnly((dwStyle & ES_READONLY) != 0);
    edit->setLineWrapMode((dwStyle & ES_AUTOHSCROLL) ? QTextEdit::NoWrap : QTextEdit::WidgetWidth);
    edit->setFrameShape((dwStyle & WS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
    edit->setVerticalScrollBarPolicy((dwStyle & WS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    edit->setHorizontalScrollBarPolicy((dwStyle & WS_HSCROLL) ? Qt::ScrollBarAsNeeded
                                                              : Qt::ScrollBarAlwaysOff);
    return new CRichEditImpl(edit, dwStyle);
}
