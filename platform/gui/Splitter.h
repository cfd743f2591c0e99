// CSplitter: a bar between two controls of one window that the user drags
// to share the room between them (a QSplitter holding both). The controls
// keep their handles and messages; the parent moves the splitter, no longer
// the two, when it lays itself out, and both grow with it.
#pragma once

#include "Controls.h"

class CSplitter : public CWnd {
public:
    // Makes the splitter child nID of pParent over the rectangle pFirst and
    // pSecond cover, pFirst above pSecond (bVertical) or left of it. The
    // dialog's tab order stays that of its template.
    BOOL Create(CWnd* pParent, UINT nID, CWnd* pFirst, CWnd* pSecond, BOOL bVertical = TRUE);
    // The first control's height (or width) in pixels; setting it gives the
    // second what is left.
    int GetPos() const;
    void SetPos(int nPos);
};
