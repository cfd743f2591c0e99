/*
 * Keeps the range, position and step of a progress control in its own integers and copies them to
 * a QProgressBar. The PBM_* messages enter through DefProc, and every later change of position
 * passes SetPos, which clamps it and lets Show update the bar. The bar is never read back, so the
 * integers alone decide the answers.
 */
#include "Progress.h"

#include <QProgressBar>

namespace {
class CProgressImpl : public CQtControlImpl {
public:
    CProgressImpl(QProgressBar* pBar, DWORD dwStyle) : CQtControlImpl(pBar, dwStyle)
    {
        pBar->setTextVisible(false);
        Show();
    }

    LRESULT DefProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        switch (message) {
        case PBM_SETRANGE:
            return SetRange((short)LOWORD(lParam), (short)HIWORD(lParam));
        case PBM_SETRANGE32:
            return SetRange((int)wParam, (int)lParam);
        case PBM_SETPOS:
            return SetPos((int)wParam);
        case PBM_DELTAPOS:
            return SetPos(m_nPos + (int)wParam);
        case PBM_SETSTEP: {
            int old = m_nStep;
            m_nStep = (int)wParam;
            return old;
        }
        case PBM_STEPIT: {
            int old = m_nPos;
            int pos = m_nPos + m_nStep;
            // The overshoot carries on from the low limit: with range 0 to 100 and step 10, 95
            // goes to 105 and then to 5. Reaching 100 exactly does not wrap.
            if (pos > m_nHigh)
                pos = m_nLow + (pos - m_nHigh);
            SetPos(pos);
            return old;
        }
        case PBM_GETRANGE:
            if (PBRANGE* r = reinterpret_cast<PBRANGE*>(lParam)) {
                r->iLow = m_nLow;
                r->iHigh = m_nHigh;
            }
            return wParam ? m_nLow : m_nHigh;
        case PBM_GETPOS:
            return m_nPos;
        default:
            return CQtControlImpl::DefProc(hWnd, message, wParam, lParam);
        }
    }

private:
    LRESULT SetRange(int nLow, int nHigh)
    {
        LRESULT old = MAKELONG(m_nLow, m_nHigh);
        m_nLow = nLow;
        m_nHigh = nHigh;
        // Setting the same position again clamps it to the new range and redraws: 80 becomes 50
        // when the range shrinks to 0 to 50.
        SetPos(m_nPos);
        return old;
    }

    LRESULT SetPos(int nPos)
    {
        int old = m_nPos;
        m_nPos = nPos < m_nLow ? m_nLow : (nPos > m_nHigh ? m_nHigh : nPos);
        Show();
        return old;
    }

    void Show()
    {
        auto* bar = qobject_cast<QProgressBar*>(m_pWidget.data());
        if (!bar)
            return;
        // An empty range would turn the bar into a busy indicator.
        bar->setRange(m_nLow, m_nHigh > m_nLow ? m_nHigh : m_nLow + 1);
        bar->setValue(m_nPos);
    }

    int m_nLow = 0;
    int m_nHigh = 100;
    int m_nPos = 0;
    int m_nStep = 10;
};
} // namespace

CQtControlImpl* AfxNewProgressImpl(QWidget* pParent, DWORD dwStyle)
{
    return new CProgressImpl(new QProgressBar(pParent), dwStyle);
}
