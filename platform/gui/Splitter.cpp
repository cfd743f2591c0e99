/*
 * Puts two existing sibling controls into a QSplitter laid over the area they cover. Create does
 * the checks, the reparenting and the repair of the focus chain; GetPos and SetPos then look the
 * Qt splitter up again through the window handle, so they do nothing useful once it is gone.
 * CSplitterImpl undoes the reparenting when the handle's impl is destroyed.
 */
#include "Splitter.h"

#include <QSplitter>
#include <algorithm>
#include <vector>

#include "DialogTemplate.h"

namespace {
// The two controls go back to the window when the splitter goes, so their
// handles' owners destroy them as always.
class CSplitterImpl : public CQtWndImpl {
public:
    explicit CSplitterImpl(QSplitter* pSplitter) : CQtWndImpl(pSplitter) {}
    ~CSplitterImpl() override
    {
        // Null when Qt has already deleted the widget; there is then nothing to hand back.
        auto* splitter = qobject_cast<QSplitter*>(m_pWidget.data());
        if (!splitter)
            return;
        QWidget* parent = splitter->parentWidget();
        // setParent takes the child out of the splitter, so index 0 is the next one each time and
        // the count falls to zero.
        while (splitter->count() > 0) {
            QWidget* w = splitter->widget(0);
            w->hide();
            w->setParent(parent);
        }
    }
};

QSplitter* Splitter(const CWnd* pWnd)
{
    return qobject_cast<QSplitter*>(AfxGetWidget(pWnd));
}
} // namespace

BOOL CSplitter::Create(CWnd* pParent, UINT nID, CWnd* pFirst, CWnd* pSecond, BOOL bVertical)
{
    QWidget* parent = AfxGetWidget(pParent);
    QWidget* first = AfxGetWidget(pFirst);
    QWidget* second = AfxGetWidget(pSecond);
    // Everything is checked before anything is made, so a refused call leaves both controls where
    // they were. A splitter that already has a handle is refused too.
    if (m_hWnd || !parent || !first || !second || first == second)
        return FALSE;
    // Geometry and sizes must be read before addWidget, which reparents the controls and lets the
    // splitter lay them out.
    QRect area = first->geometry().united(second->geometry());
    int nFirst = bVertical ? first->height() : first->width();
    int nSecond = bVertical ? second->height() : second->width();
    auto* splitter = new QSplitter(bVertical ? Qt::Vertical : Qt::Horizontal, parent);
    splitter->setChildrenCollapsible(false);
    splitter->addWidget(first);
    splitter->addWidget(second);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 1);
    splitter->setGeometry(area);
    // Qt treats these as proportions when they do not add up to the room there is, as when a gap
    // lay between the controls or the bar takes some.
    splitter->setSizes({nFirst, nSecond});
    first->show();
    second->show();
    splitter->show();
    AfxCreateQtHandle(this, new CSplitterImpl(splitter), pParent->m_hWnd, (int)nID);

    // Moving the two into the splitter put them last in the focus chain.
    std::vector<HWND> handles((size_t)AfxGetDialogControls(pParent, nullptr, 0));
    AfxGetDialogControls(pParent, handles.data(), (int)handles.size());
    QWidget* previous = nullptr;
    for (HWND h : handles) {
        QWidget* w = AfxGetWidget(h);
        // Controls that Tab does not stop at are skipped, so each link joins two real tab stops.
        if (!w || !(w->focusPolicy() & Qt::TabFocus))
            continue;
        if (previous)
            QWidget::setTabOrder(previous, w);
        previous = w;
    }
    return TRUE;
}

int CSplitter::GetPos() const
{
    QSplitter* splitter = Splitter(this);
    return splitter && splitter->count() > 0 ? splitter->sizes().value(0) : 0;
}

void CSplitter::SetPos(int nPos)
{
    QSplitter* splitter = Splitter(this);
    if (!splitter || splitter->count() < 2)
        return;
    QList<int> sizes = splitter->sizes();
    int total = sizes.value(0) + sizes.value(1);
    // With sizes 100 and 50, a position of 180 is cut to 150 and leaves 0 for the second; Qt then
    // still keeps each control's minimum, since children cannot collapse.
    nPos = std::max(0, std::min(nPos, total));
    splitter->setSizes({nPos, total - nPos});
}
