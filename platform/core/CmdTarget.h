// CCmdTarget and message maps: static tables built by macros, searched from
// the class's own map up through its bases; the first entry that matches wins.
#pragma once

#include "Object.h"
#include "Types.h"

class CCmdTarget;
class CCmdUI;

// Notification codes of WM_COMMAND entries. CN_UPDATE_COMMAND_UI entries are
// asked for a command's state; their lParam carries the CCmdUI.
#define CN_COMMAND 0
#define CN_UPDATE_COMMAND_UI ((UINT)-1)

typedef LRESULT (*AFX_PMSGFN)(CCmdTarget* pTarget, WPARAM wParam, LPARAM lParam);

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_COMMAND, WM_NOTIFY or the window message
    UINT nCode;     // notification code for WM_COMMAND and WM_NOTIFY
    UINT nID;       // first control or command id
    UINT nLastID;   // last id of a range (equal to nID otherwise)
    AFX_PMSGFN pfn; // null ends the table
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

// Finds the entry for (message, code, id) in pMap or its bases.
const AFX_MSGMAP_ENTRY* AfxFindMessageEntry(const AFX_MSGMAP* pMap, UINT nMessage, UINT nCode, UINT nID);

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget() = default;
    ~CCmdTarget() override = default;

    // Runs the handler of a command (nCode CN_COMMAND) or of its state query
    // (CN_UPDATE_COMMAND_UI, pExtra the CCmdUI), or of a WM_COMMAND
    // notification from a control; TRUE when some entry handled it.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra);

    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_MSGMAP* GetThisMessageMap();

protected:
    CCmdTarget(const CCmdTarget&) : CObject() {}
    CCmdTarget& operator=(const CCmdTarget&) { return *this; }
};

#define DECLARE_MESSAGE_MAP()                                                                                \
protected:                                                                                                   \
    static const AFX_MSGMAP* GetThisMessageMap();                                                            \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                                               \
    const AFX_MSGMAP* theClass::GetMessageMap() const                                                        \
    {                                                                                                        \
        return GetThisMessageMap();                                                                          \
    }                                                                                                        \
    const AFX_MSGMAP* theClass::GetThisMessageMap()                                                          \
    {                                                                                                        \
        using ThisClass [[maybe_unused]] = theClass; /* an empty map names no handler */                     \
        typedef baseClass TheBaseClass;                                                                      \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP()                                                                                    \
    {                                                                                                        \
        0, 0, 0, 0, nullptr                                                                                  \
    }                                                                                                        \
    }                                                                                                        \
    ;                                                                                                        \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]};            \
    return &messageMap;                                                                                      \
    }

// Each entry adapts the handler's own signature through a captureless lambda,
// so a handler is always called with the types it declares.
#define AFX_MSG_THIS(p) static_cast<ThisClass*>(p)

#define ON_MESSAGE(message, memberFxn)                                                                       \
    {(UINT)(message), 0, 0, 0,                                                                               \
     [](CCmdTarget* p, WPARAM w, LPARAM l) -> LRESULT { return AFX_MSG_THIS(p)->memberFxn(w, l); }},

#define ON_COMMAND(id, memberFxn)                                                                            \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT {          \
         AFX_MSG_THIS(p)->memberFxn();                                                                       \
         return 0;                                                                                           \
     }},

#define ON_UPDATE_COMMAND_UI(id, memberFxn)                                                                  \
    {WM_COMMAND, CN_UPDATE_COMMAND_UI, (UINT)(id), (UINT)(id),                                               \
     [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT {                                                        \
         AFX_MSG_THIS(p)->memberFxn(reinterpret_cast<CCmdUI*>(l));                                           \
         return 0;                                                                                           \
     }},

// Commands id to idLast, one handler taking the command's id.
#define ON_COMMAND_RANGE(id, idLast, memberFxn)                                                              \
    {WM_COMMAND, CN_COMMAND, (UINT)(id), (UINT)(idLast), [](CCmdTarget* p, WPARAM w, LPARAM) -> LRESULT {    \
         AFX_MSG_THIS(p)->memberFxn((UINT)LOWORD(w));                                                        \
         return 0;                                                                                           \
     }},

// A WM_COMMAND notification (BN_CLICKED, EN_CHANGE, STN_CLICKED ...) from control id.
#define ON_CONTROL(wNotifyCode, id, memberFxn)                                                               \
    {WM_COMMAND, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id), [](CCmdTarget* p, WPARAM, LPARAM) -> LRESULT { \
         AFX_MSG_THIS(p)->memberFxn();                                                                       \
         return 0;                                                                                           \
     }},

// A WM_NOTIFY notification from control id; the handler sets *pResult.
#define ON_NOTIFY(wNotifyCode, id, memberFxn)                                                                \
    {WM_NOTIFY, (UINT)(wNotifyCode), (UINT)(id), (UINT)(id),                                                 \
     [](CCmdTarget* p, WPARAM, LPARAM l) -> LRESULT {                                                        \
         LRESULT result = 0;                                                                                 \
         AFX_MSG_THIS(p)->memberFxn(reinterpret_cast<NMHDR*>(l), &result);                                   \
         return result;                                                                                      \
     }},
