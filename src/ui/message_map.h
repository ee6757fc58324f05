// Message maps: each window class keeps a static table of rows, each row a
// message (or a command id with a notification code) and the handler that
// runs it. A message that no row of a class takes goes on to its base
// class's table, and finally to the default window procedure.
//
//   BEGIN_MESSAGE_MAP(CMyDrawBar, CStatic)
//       ON_WM_PAINT()
//       ON_CONTROL_REFLECT(STN_CLICKED, &CMyDrawBar::OnStnClicked)
//   END_MESSAGE_MAP()
#pragma once

#include "ui/geometry.h"
#include "ui/runtime_class.h"
#include "ui/window_types.h"

class CCmdTarget;

// A row's handler: unpacks WPARAM and LPARAM and calls the member function.
using MessageHandler = LRESULT (*)(CCmdTarget& target, WPARAM wParam, LPARAM lParam);

struct MessageMapEntry {
    UINT message;    // WM_COMMAND for command rows, kReflectedCommand for reflected ones
    WORD code;       // notification code of command and reflected rows
    WORD id;         // control or command id of command rows
    MessageHandler handler;  // nullptr ends the table
};

struct MessageMap {
    const MessageMap* (*base)();  // nullptr for the root
    const MessageMapEntry* entries;
};

// A child's WM_COMMAND notification offered back to the child itself
// before its parent sees it (a control handling its own click).
constexpr UINT kReflectedCommand = 0xBC00 + WM_COMMAND;

// The root of every message map: windows and the application object.
class CCmdTarget {
public:
    CCmdTarget() = default;
    CCmdTarget(const CCmdTarget&) = delete;
    CCmdTarget& operator=(const CCmdTarget&) = delete;
    virtual ~CCmdTarget() = default;

    // Every class of the layer is dynamic; a subclass declared with
    // DECLARE_DYNAMIC names itself.
    static const CRuntimeClass* GetThisClass();
    virtual const CRuntimeClass* GetRuntimeClass() const { return GetThisClass(); }
    bool IsKindOf(const CRuntimeClass* cls) const { return GetRuntimeClass()->IsDerivedFrom(cls); }

    // The first row of this class's map, or of its bases' maps, that takes
    // the message; nullptr when none does.
    const MessageMapEntry* FindMessageEntry(UINT message, WPARAM wParam) const;
    // Runs that row's handler; false when there is none.
    bool RunMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);

protected:
    static const MessageMap* GetThisMessageMap();
    virtual const MessageMap* GetMessageMap() const;
};

class CWnd;

// Handler thunks, one per handler signature.
namespace message_map_detail {
// The window a focus message names (WPARAM), wrapped; nullptr for none.
CWnd* CWndFromFocusParam(WPARAM wParam);

template <class T, auto Fn>
LRESULT CallVoid(CCmdTarget& t, WPARAM, LPARAM)
{
    (static_cast<T&>(t).*Fn)();
    return 0;
}
template <class T, auto Fn>
LRESULT CallMessage(CCmdTarget& t, WPARAM w, LPARAM l)
{
    return (static_cast<T&>(t).*Fn)(w, l);
}
template <class T, auto Fn>
LRESULT CallMouse(CCmdTarget& t, WPARAM w, LPARAM l)
{
    (static_cast<T&>(t).*Fn)(static_cast<UINT>(w), CPoint(GET_X_LPARAM(l), GET_Y_LPARAM(l)));
    return 0;
}
template <class T, auto Fn>
LRESULT CallSysCommand(CCmdTarget& t, WPARAM w, LPARAM l)
{
    (static_cast<T&>(t).*Fn)(static_cast<UINT>(w), l);
    return 0;
}
template <class T, auto Fn>
LRESULT CallKey(CCmdTarget& t, WPARAM w, LPARAM l)
{
    // LPARAM: the repeat count in the low word, the scan code and flags above.
    (static_cast<T&>(t).*Fn)(static_cast<UINT>(w), LOWORD(static_cast<DWORD>(l)), HIWORD(static_cast<DWORD>(l)));
    return 0;
}
template <class T, auto Fn>
LRESULT CallFocus(CCmdTarget& t, WPARAM w, LPARAM)
{
    (static_cast<T&>(t).*Fn)(CWndFromFocusParam(w));
    return 0;
}
template <class T, auto Fn>
LRESULT CallUint(CCmdTarget& t, WPARAM, LPARAM)
{
    return static_cast<LRESULT>((static_cast<T&>(t).*Fn)());
}
template <class T, auto Fn>
LRESULT CallHandleResult(CCmdTarget& t, WPARAM, LPARAM)
{
    return reinterpret_cast<LRESULT>((static_cast<T&>(t).*Fn)());
}
}  // namespace message_map_detail

#define DECLARE_MESSAGE_MAP()                          \
protected:                                             \
    static const MessageMap* GetThisMessageMap();      \
    const MessageMap* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass)                                       \
    const MessageMap* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const MessageMap* theClass::GetThisMessageMap()                                  \
    {                                                                                \
        using ThisClass = theClass;                                                  \
        using TheBaseClass = baseClass;                                              \
        static_assert(sizeof(ThisClass) > 0);                                        \
        static const MessageMapEntry entries[] = {

#define END_MESSAGE_MAP()                                                             \
        {0, 0, 0, nullptr}};                                                          \
        static const MessageMap map = {&TheBaseClass::GetThisMessageMap, entries};    \
        return &map;                                                                  \
    }

// Any message, handler LRESULT (WPARAM, LPARAM).
#define ON_MESSAGE(msg, memberFn) {(msg), 0, 0, &message_map_detail::CallMessage<ThisClass, memberFn>},
// A command from a menu, accelerator or button, handler void ().
#define ON_COMMAND(id, memberFn) \
    {WM_COMMAND, 0, static_cast<WORD>(id), &message_map_detail::CallVoid<ThisClass, memberFn>},
// A control's notification to its parent, handler void ().
#define ON_CONTROL(code, id, memberFn) \
    {WM_COMMAND, static_cast<WORD>(code), static_cast<WORD>(id), &message_map_detail::CallVoid<ThisClass, memberFn>},
#define ON_BN_CLICKED(id, memberFn) ON_CONTROL(BN_CLICKED, id, memberFn)
#define ON_CBN_SELCHANGE(id, memberFn) ON_CONTROL(CBN_SELCHANGE, id, memberFn)
#define ON_STN_CLICKED(id, memberFn) ON_CONTROL(STN_CLICKED, id, memberFn)
// A control's own notification, reflected back to it; its parent does not
// see it then. Handler void ().
#define ON_CONTROL_REFLECT(code, memberFn) \
    {kReflectedCommand, static_cast<WORD>(code), 0, &message_map_detail::CallVoid<ThisClass, memberFn>},

// Standard messages with their usual handler names and signatures.
#define ON_WM_PAINT() {WM_PAINT, 0, 0, &message_map_detail::CallVoid<ThisClass, &ThisClass::OnPaint>},
// void OnMouseMove(UINT flags, CPoint point), point in client coordinates.
#define ON_WM_MOUSEMOVE() {WM_MOUSEMOVE, 0, 0, &message_map_detail::CallMouse<ThisClass, &ThisClass::OnMouseMove>},
// void OnSysCommand(UINT id, LPARAM lParam).
#define ON_WM_SYSCOMMAND() \
    {WM_SYSCOMMAND, 0, 0, &message_map_detail::CallSysCommand<ThisClass, &ThisClass::OnSysCommand>},
// void OnKeyDown(UINT virtualKey, UINT repeatCount, UINT flags).
#define ON_WM_KEYDOWN() {WM_KEYDOWN, 0, 0, &message_map_detail::CallKey<ThisClass, &ThisClass::OnKeyDown>},
// void OnSetFocus(CWnd* oldWindow), void OnKillFocus(CWnd* newWindow).
#define ON_WM_SETFOCUS() {WM_SETFOCUS, 0, 0, &message_map_detail::CallFocus<ThisClass, &ThisClass::OnSetFocus>},
#define ON_WM_KILLFOCUS() {WM_KILLFOCUS, 0, 0, &message_map_detail::CallFocus<ThisClass, &ThisClass::OnKillFocus>},
// UINT OnGetDlgCode(): the DLGC_ keys the control takes from the dialog.
#define ON_WM_GETDLGCODE() {WM_GETDLGCODE, 0, 0, &message_map_detail::CallUint<ThisClass, &ThisClass::OnGetDlgCode>},
// HCURSOR OnQueryDragIcon().
#define ON_WM_QUERYDRAGICON() \
    {WM_QUERYDRAGICON, 0, 0, &message_map_detail::CallHandleResult<ThisClass, &ThisClass::OnQueryDragIcon>},
