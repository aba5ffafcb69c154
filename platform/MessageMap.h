// Message maps: a static table of message-to-handler entries per class, chained to the base's.
//
// A class declares DECLARE_MESSAGE_MAP() and lists its entries between BEGIN_MESSAGE_MAP and
// END_MESSAGE_MAP in its source file, one line each. Dispatch searches the most derived table first
// and walks to the base's only when no entry of a table matches. Each entry macro checks the
// handler's signature at compile time.
#pragma once

#include "platform/Types.h"

class CCmdTarget;

// Shapes of handler that an entry can hold; the dispatcher calls each with the arguments its
// message carries.
enum class AfxSig {
    End,     // marks the end of a table
    Void,    // void ()
    VoidUL,  // void (UINT, LPARAM)
    Cursor,  // HCURSOR ()
    Bool,    // BOOL ()
};

// A handler of any of the shapes above; the entry's AfxSig says which member is the one set.
union AfxHandler {
    void (CCmdTarget::*pfnVoid)();
    void (CCmdTarget::*pfnVoidUL)(UINT, LPARAM);
    HCURSOR (CCmdTarget::*pfnCursor)();
    BOOL (CCmdTarget::*pfnBool)();
};

struct AFX_MSGMAP_ENTRY {
    UINT nMessage;  // WM_ message, or WM_COMMAND for command entries
    UINT nCode;     // notification code for WM_COMMAND entries (BN_CLICKED for ON_COMMAND)
    UINT nID;       // first command identifier, WM_COMMAND only
    UINT nLastID;   // last command identifier of the range
    AfxSig nSig;
    AfxHandler handler;
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();  // null at the root
    const AFX_MSGMAP_ENTRY* lpEntries;
};

#define DECLARE_MESSAGE_MAP()                         \
protected:                                            \
    static const AFX_MSGMAP* GetThisMessageMap();     \
    const AFX_MSGMAP* GetMessageMap() const override; \
                                                      \
private:

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                        \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() {                                 \
        using ThisClass [[maybe_unused]] = theClass;                                  \
        using TheBaseClass = baseClass;                                               \
        static const AFX_MSGMAP_ENTRY entries[] = {
#define END_MESSAGE_MAP()                                                          \
    {                                                                              \
        0, 0, 0, 0, AfxSig::End, { nullptr }                                       \
    }                                                                              \
    }                                                                              \
    ;                                                                              \
    static const AFX_MSGMAP map = {&TheBaseClass::GetThisMessageMap, &entries[0]}; \
    return &map;                                                                   \
    }

// A command (a button click or menu choice) with identifier id, to void memberFxn().
#define ON_COMMAND(id, memberFxn) \
    {WM_COMMAND,                  \
     BN_CLICKED,                  \
     static_cast<UINT>(id),       \
     static_cast<UINT>(id),       \
     AfxSig::Void,                \
     {.pfnVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::memberFxn)}},

#define ON_BN_CLICKED(id, memberFxn) ON_COMMAND(id, memberFxn)

#define ON_WM_PAINT() \
    {WM_PAINT,        \
     0,               \
     0,               \
     0,               \
     AfxSig::Void,    \
     {.pfnVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::OnPaint)}},

#define ON_WM_CLOSE() \
    {WM_CLOSE,        \
     0,               \
     0,               \
     0,               \
     AfxSig::Void,    \
     {.pfnVoid = static_cast<void (CCmdTarget::*)()>(&ThisClass::OnClose)}},

#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND,        \
     0,                    \
     0,                    \
     0,                    \
     AfxSig::VoidUL,       \
     {.pfnVoidUL = static_cast<void (CCmdTarget::*)(UINT, LPARAM)>(&ThisClass::OnSysCommand)}},

#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON,        \
     0,                       \
     0,                       \
     0,                       \
     AfxSig::Cursor,          \
     {.pfnCursor = static_cast<HCURSOR (CCmdTarget::*)()>(&ThisClass::OnQueryDragIcon)}},

#define ON_WM_INITDIALOG() \
    {WM_INITDIALOG,        \
     0,                    \
     0,                    \
     0,                    \
     AfxSig::Bool,         \
     {.pfnBool = static_cast<BOOL (CCmdTarget::*)()>(&ThisClass::OnInitDialog)}},

// The root of every message map: an object that can receive commands.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;

    // Routes command nID with notification nCode through the maps; false if no entry takes it.
    virtual BOOL OnCmdMsg(UINT nID, UINT nCode);

    // The entry of this object's maps for message nMessage (and for WM_COMMAND, nCode and nID),
    // searching the most derived table first; null if none.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT nMessage, UINT nCode, UINT nID) const;

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};
