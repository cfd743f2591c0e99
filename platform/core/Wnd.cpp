/*
 * Maps window handles to their C++ objects and implementations, and carries messages between them.
 * A message sent to a handle goes to the attached CWnd, whose WindowProc tries the message map and
 * command routing first and falls back to the implementation's DefProc; a handle without a CWnd
 * goes straight to DefProc. All windows share one table and one record of the current message,
 * both without locking, so everything here belongs on one thread. On destruction the object is
 * unhooked from its handle before the table entry and the implementation go.
 */
#include "Wnd.h"

#include <cstring>
#include <map>
#include <memory>

#include "Document.h"

namespace {
// The entry owns the implementation but only borrows pWnd, which is null while no object is
// attached.
struct HandleEntry {
    CWnd* pWnd = nullptr;
    std::unique_ptr<CWndImpl> pImpl;
    HWND hParent = nullptr;
    int nID = 0;
};

// Built on first use, so a window created during static initialization finds the table ready.
std::map<HWND, HandleEntry>& Table()
{
    static std::map<HWND, HandleEntry> table;
    return table;
}

// The pointer stays good while other windows are added or removed, since map nodes do not move,
// but not past the removal of its own entry.
HandleEntry* Find(HWND hWnd)
{
    auto it = Table().find(hWnd);
    return it == Table().end() ? nullptr : &it->second;
}
} // namespace

HWND AfxCreateHandle(CWnd* pWnd, CWndImpl* pImpl, HWND hParent, int nID)
{
    // Handles are never reused, so a stale one never reaches a new window.
    static uintptr_t next = 0x10000;
    // Handles run 0x10000, 0x10004 and so on; starting above zero keeps null free to mean "no
    // window".
    HWND h = reinterpret_cast<HWND>(next);
    next += 4;
    HandleEntry& e = Table()[h];
    e.pWnd = pWnd;
    e.pImpl.reset(pImpl);
    e.hParent = hParent;
    e.nID = nID;
    return h;
}

void AfxDestroyHandle(HWND hWnd)
{
    auto it = Table().find(hWnd);
    if (it == Table().end())
        return;
    // The impl may send messages while it goes; take it out of the table first.
    std::unique_ptr<CWndImpl> impl = std::move(it->second.pImpl);
    Table().erase(it);
    // By now the handle is unknown: a message the implementation sends to it from its destructor
    // returns 0.
    impl.reset();
}

CWndImpl* AfxGetHandleImpl(HWND hWnd)
{
    HandleEntry* e = Find(hWnd);
    return e ? e->pImpl.get() : nullptr;
}

HWND AfxGetHandleParent(HWND hWnd)
{
    HandleEntry* e = Find(hWnd);
    return e ? e->hParent : nullptr;
}

int AfxGetHandleID(HWND hWnd)
{
    HandleEntry* e = Find(hWnd);
    return e ? e->nID : 0;
}

HWND AfxFindChildHandle(HWND hParent, int nID)
{
    // Top-level windows are stored with a null parent, so without this test they would match as
    // children.
    if (!hParent)
        return nullptr;
    // Only direct children are compared. With duplicate IDs the lowest handle wins, which is the
    // child created first.
    for (auto& kv : Table())
        if (kv.second.hParent == hParent && kv.second.nID == nID)
            return kv.first;
    return nullptr;
}

// Runs the handler before returning. The entry is not touched after the call, since the handler
// may have destroyed the window.
LRESULT SendMessage(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    HandleEntry* e = Find(hWnd);
    if (!e)
        return 0;
    if (e->pWnd)
        return e->pWnd->WindowProc(message, wParam, lParam);
    return e->pImpl ? e->pImpl->DefProc(hWnd, message, wParam, lParam) : 0;
}

BOOL IsWindow(HWND hWnd)
{
    return Find(hWnd) != nullptr;
}

HWND GetDlgItem(HWND hDlg, int nIDDlgItem)
{
    return AfxFindChildHandle(hDlg, nIDDlgItem);
}

int GetDlgCtrlID(HWND hWnd)
{
    return AfxGetHandleID(hWnd);
}

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

CWnd::~CWnd()
{
    // No WM_DESTROY is sent here: the derived part of the object is already gone, so its handlers
    // could not run.
    if (m_hWnd) {
        HWND h = m_hWnd;
        m_hWnd = nullptr;
        if (HandleEntry* e = Find(h))
            e->pWnd = nullptr;
        AfxDestroyHandle(h);
    }
}

CWnd* CWnd::FromHandle(HWND hWnd)
{
    HandleEntry* e = Find(hWnd);
    return e ? e->pWnd : nullptr;
}

// Takes ownership of pImpl even when it fails, so the caller must not delete it after FALSE.
BOOL CWnd::CreateHandle(CWndImpl* pImpl, CWnd* pParent, int nID)
{
    if (m_hWnd) {
        delete pImpl;
        return FALSE;
    }
    m_hWnd = AfxCreateHandle(this, pImpl, pParent ? pParent->m_hWnd : nullptr, nID);
    return TRUE;
}

BOOL CWnd::Attach(HWND hWnd)
{
    HandleEntry* e = Find(hWnd);
    // One object has at most one handle and one handle at most one object; a call that would break
    // this changes nothing.
    if (!e || m_hWnd || (e->pWnd && e->pWnd != this))
        return FALSE;
    e->pWnd = this;
    m_hWnd = hWnd;
    return TRUE;
}

// The window lives on without its object: the implementation stays in the table and receives later
// messages directly.
HWND CWnd::Detach()
{
    HWND h = m_hWnd;
    if (HandleEntry* e = Find(h))
        if (e->pWnd == this)
            e->pWnd = nullptr;
    m_hWnd = nullptr;
    return h;
}

BOOL CWnd::DestroyWindow()
{
    if (!m_hWnd)
        return FALSE;
    // Sent while the handle still works, so a handler can reach the window's text and children.
    SendMessage(WM_DESTROY);
    HWND h = m_hWnd;
    m_hWnd = nullptr;
    if (HandleEntry* e = Find(h))
        e->pWnd = nullptr;
    AfxDestroyHandle(h);
    // Comes last, and no member is used after it, so an override may delete the object.
    PostNcDestroy();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without a handle the message map still runs; only the default handling is missing and yields
    // 0.
    return m_hWnd ? ::SendMessage(m_hWnd, message, wParam, lParam) : WindowProc(message, wParam, lParam);
}

namespace {
// The message being handled, for Default(). It is kept outside the window,
// since a handler may destroy the window that received the message.
struct CurrentMessage {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};
CurrentMessage g_current;
} // namespace

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    // Handlers nest: if one for WM_COMMAND calls SetWindowText, WM_SETTEXT becomes current, and
    // restoring the saved copy lets Default() mean WM_COMMAND again.
    CurrentMessage saved = g_current;
    g_current = CurrentMessage{message, wParam, lParam};
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    g_current = saved;
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult)
{
    if (message == WM_COMMAND) {
        if (!OnCommand(wParam, lParam))
            return FALSE;
        *pResult = 1;
        return TRUE;
    }
    if (message == WM_NOTIFY)
        return OnNotify(wParam, lParam, pResult);
    const AFX_MSGMAP_ENTRY* e = AfxFindMessageEntry(GetMessageMap(), message, 0, 0);
    if (!e)
        return FALSE;
    *pResult = e->pfn(this, wParam, lParam);
    return TRUE;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM)
{
    // The low word is the command ID and the high word the notification code: 0x00010064 gives ID
    // 0x64 and code 1.
    return OnCmdMsg(LOWORD(wParam), HIWORD(wParam), nullptr);
}

BOOL CWnd::OnNotify(WPARAM, LPARAM lParam, LRESULT* pResult)
{
    NMHDR* pNMHDR = reinterpret_cast<NMHDR*>(lParam);
    if (!pNMHDR)
        return FALSE;
    // The entry must match both the code and the sender's ID from the header, not the message
    // alone.
    const AFX_MSGMAP_ENTRY* e =
        AfxFindMessageEntry(GetMessageMap(), WM_NOTIFY, pNMHDR->code, (UINT)pNMHDR->idFrom);
    if (!e)
        return FALSE;
    *pResult = e->pfn(this, 0, lParam);
    return TRUE;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    CWndImpl* impl = AfxGetHandleImpl(m_hWnd);
    return impl ? impl->DefProc(m_hWnd, message, wParam, lParam) : 0;
}

LRESULT CWnd::Default()
{
    // Passes on the parameters as they arrived, even if the handler changed its own copies. It has
    // meaning only while a message is being handled.
    return DefWindowProc(g_current.message, g_current.wParam, g_current.lParam);
}

CDocument* CWnd::GetActiveDocument()
{
    return nullptr;
}

void CWnd::OnDocumentUpdate(CWnd*, LPARAM, CObject*)
{
}

void CWnd::SetWindowText(LPCTSTR lpszString)
{
    SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(lpszString ? lpszString : ""));
}

int CWnd::GetWindowTextLength() const
{
    return (int)const_cast<CWnd*>(this)->SendMessage(WM_GETTEXTLENGTH);
}

int CWnd::GetWindowText(LPTSTR lpszStringBuf, int nMaxCount) const
{
    if (!lpszStringBuf || nMaxCount <= 0)
        return 0;
    // Terminated beforehand, so the caller gets an empty string when nothing answers WM_GETTEXT.
    lpszStringBuf[0] = 0;
    return (int)const_cast<CWnd*>(this)->SendMessage(WM_GETTEXT, (WPARAM)nMaxCount,
                                                     reinterpret_cast<LPARAM>(lpszStringBuf));
}

void CWnd::GetWindowText(CString& rString) const
{
    int n = GetWindowTextLength();
    // One more than the length for the terminator: "abc" needs a buffer of 4.
    LPTSTR buf = rString.GetBuffer(n + 1);
    GetWindowText(buf, n + 1);
    rString.ReleaseBuffer();
}

CWnd* CWnd::GetDlgItem(int nID) const
{
    // Null also when the child exists but has no CWnd attached.
    return FromHandle(AfxFindChildHandle(m_hWnd, nID));
}

int CWnd::GetDlgCtrlID() const
{
    return AfxGetHandleID(m_hWnd);
}

CWnd* CWnd::GetParent() const
{
    return FromHandle(AfxGetHandleParent(m_hWnd));
}

// Declares impl for the lines that follow and leaves the function when there is none. It expands
// to several statements, so it cannot stand under an unbraced if; void functions pass an empty
// value.
#define AFX_IMPL_OR(value)                                                                                   \
    CWndImpl* impl = AfxGetHandleImpl(m_hWnd);                                                               \
    if (!impl)                                                                                               \
    return value

BOOL CWnd::ShowWindow(int nCmdShow)
{
    AFX_IMPL_OR(FALSE);
    return impl->ShowWindow(nCmdShow);
}

BOOL CWnd::IsWindowVisible() const
{
    AFX_IMPL_OR(FALSE);
    return impl->IsWindowVisible();
}

BOOL CWnd::EnableWindow(BOOL bEnable)
{
    AFX_IMPL_OR(FALSE);
    return impl->EnableWindow(bEnable);
}

BOOL CWnd::IsWindowEnabled() const
{
    AFX_IMPL_OR(FALSE);
    return impl->IsWindowEnabled();
}

void CWnd::MoveWindow(int x, int y, int nWidth, int nHeight, BOOL bRepaint)
{
    // Size becomes right and bottom edges: x 10 with width 100 gives right 110.
    RECT r{x, y, x + nWidth, y + nHeight};
    MoveWindow(&r, bRepaint);
}

void CWnd::MoveWindow(LPCRECT lpRect, BOOL bRepaint)
{
    AFX_IMPL_OR();
    impl->MoveWindow(*lpRect, bRepaint);
}

// The rectangle is zeroed first, so a window without an implementation reports an empty one
// instead of leaving the caller's data.
void CWnd::GetWindowRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    AFX_IMPL_OR();
    impl->GetWindowRect(lpRect);
}

void CWnd::GetClientRect(LPRECT lpRect) const
{
    *lpRect = RECT{0, 0, 0, 0};
    AFX_IMPL_OR();
    impl->GetClientRect(lpRect);
}

// Without an implementation this and the calls below do nothing, so they need no check for a
// destroyed window.
void CWnd::Invalidate(BOOL bErase)
{
    AFX_IMPL_OR();
    impl->Invalidate(bErase);
}

void CWnd::UpdateWindow()
{
    AFX_IMPL_OR();
    impl->UpdateWindow();
}

void CWnd::SetFocus()
{
    AFX_IMPL_OR();
    impl->SetFocus();
}
