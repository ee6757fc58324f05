// Windows over USER32: dialogs and their controls made by the dialog
// manager from in-memory templates, each window's default procedure (its
// class's own), modal loops, and the window queries of the layer.
#include <algorithm>
#include <string>
#include <vector>

#include "accessibility.h"
#include "dialog_template_ex.h"
#include "painting.h"
#include "system_library.h"
#include "ui/native.h"
#include "ui/text_order.h"
#include "wide_text.h"
#include "window_record.h"

#include <commctrl.h>  // after windows.h, which it needs

using namespace win32backend;

namespace {

// Every message goes through the layer's window procedure first
// (window_record.cpp); the dialog manager's own handling is all that is
// left for the dialog procedure.
INT_PTR CALLBACK PlainDialogProc(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

void CenterOnOwner(HWND dialog)
{
    RECT area{};
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    if (owner == nullptr || !::GetWindowRect(owner, &area))
        ::SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    RECT r{};
    ::GetWindowRect(dialog, &r);
    const int width = r.right - r.left;
    const int height = r.bottom - r.top;
    const int x = std::max<int>(area.left, (area.left + area.right - width) / 2);
    const int y = std::max<int>(area.top, (area.top + area.bottom - height) / 2);
    ::SetWindowPos(dialog, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool IsComboBox(HWND window)
{
    wchar_t className[16] = {};
    return ::GetClassNameW(window, className, 16) > 0 && ::lstrcmpiW(className, L"ComboBox") == 0;
}

// The combo box's own handling of the messages whose rules the layer sets
// for every backend: a sorted box places a string where the layer's text
// order puts it (after the strings that do not sort after it), a null text
// is an empty one, and a position out of range clears the selection. The
// selection the program sets is one the parent needs not hear of. Texts
// are the layer's, in UTF-8.
LRESULT ComboProc(WindowRecord& r, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND box = r.handle;
    LRESULT result = 0;
    switch (message) {
    case CB_ADDSTRING: {
        const char* text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        const LRESULT count = ::CallWindowProcW(r.classProc, box, CB_GETCOUNT, 0, 0);
        WPARAM position = static_cast<WPARAM>(count);
        if (::GetWindowLongW(box, GWL_STYLE) & CBS_SORT) {
            std::vector<std::string> texts;
            for (LRESULT i = 0; i < count; ++i) {
                const auto index = static_cast<WPARAM>(i);
                const LRESULT length = CallWithUtf8Text(r.classProc, box, CB_GETLBTEXTLEN, index, 0);
                std::string item(length > 0 ? static_cast<std::size_t>(length) + 1 : 1, '\0');
                CallWithUtf8Text(r.classProc, box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(item.data()));
                item.resize(std::char_traits<char>::length(item.c_str()));
                texts.push_back(item);
            }
            position = SortedInsertPosition(texts, text);
        }
        result = CallWithUtf8Text(r.classProc, box, CB_INSERTSTRING, position, reinterpret_cast<LPARAM>(text));
        break;
    }
    case CB_SETCURSEL: {
        const LRESULT count = ::CallWindowProcW(r.classProc, box, CB_GETCOUNT, 0, 0);
        const auto index = static_cast<INT_PTR>(wParam);
        const bool valid = index >= 0 && index < count;
        result = ::CallWindowProcW(r.classProc, box, CB_SETCURSEL, valid ? wParam : static_cast<WPARAM>(-1), 0);
        if (!valid)
            result = CB_ERR;
        break;
    }
    default:
        result = CallWithUtf8Text(r.classProc, box, message, wParam, lParam);
        break;
    }
    // The tips follow their entries.
    if (message == CB_RESETCONTENT)
        r.itemTips.clear();
    if (message == CB_ADDSTRING && result >= 0 && static_cast<std::size_t>(result) <= r.itemTips.size())
        r.itemTips.insert(r.itemTips.begin() + result, std::string());
    r.reportedSelection = ::CallWindowProcW(r.classProc, box, CB_GETCURSEL, 0, 0);
    return result;
}

#define COMCTL32_CALLS(X) X(InitCommonControlsEx)
struct Comctl32 {
    COMCTL32_CALLS(SW_DECLARE_SYSTEM_CALL)
};

// The tip of the box's selection, "" for none.
std::string SelectionTip(const WindowRecord& r)
{
    const LRESULT selected = ::CallWindowProcW(r.classProc, r.handle, CB_GETCURSEL, 0, 0);
    return selected >= 0 && static_cast<std::size_t>(selected) < r.itemTips.size()
               ? r.itemTips[static_cast<std::size_t>(selected)]
               : std::string();
}

// The pointer moves over a combo box: the first time over one with tips,
// its tooltip is made. comctl32 is loaded only then, not at the start (see
// InitCommonControls). The tooltip watches the box's mouse messages from
// then on (TTF_SUBCLASS) and asks the box for the text each time it shows.
void MouseOverCombo(WindowRecord& r, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (r.tooltip != nullptr || SelectionTip(r).empty())
        return;
    const Comctl32* comctl32 = win32backend::LoadSystemLibraryOnce<Comctl32>(
        L"comctl32.dll", [](Comctl32& api, auto find) { COMCTL32_CALLS(SW_FIND_SYSTEM_CALL) });
    if (comctl32 == nullptr)
        return;
    INITCOMMONCONTROLSEX classes{sizeof classes, ICC_WIN95_CLASSES};
    comctl32->InitCommonControlsEx(&classes);
    r.tooltip = ::CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX,
                                  CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, ::GetParent(r.handle),
                                  nullptr, Module(), nullptr);
    if (r.tooltip == nullptr)
        return;
    TOOLINFOW tool{};
    tool.cbSize = TTTOOLINFOW_V2_SIZE;  // what comctl32 5 takes as well as 6
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = r.handle;
    tool.uId = reinterpret_cast<UINT_PTR>(r.handle);
    tool.lpszText = LPSTR_TEXTCALLBACKW;
    ::SendMessageW(r.tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    // Long lines break at the screen's width rather than run off it.
    ::SendMessageW(r.tooltip, TTM_SETMAXTIPWIDTH, 0, ::GetSystemMetrics(SM_CXSCREEN) / 2);
    // This move came before the tooltip watched: it hears of it now.
    MSG move{r.handle, message, wParam, lParam, static_cast<DWORD>(::GetMessageTime()), {}};
    ::SendMessageW(r.tooltip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
}

// The tooltip asks for the text to show: the selection's tip.
bool AnswerTooltip(WindowRecord& r, LPARAM lParam)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr || r.tooltip == nullptr || header->hwndFrom != r.tooltip || header->code != TTN_GETDISPINFOW)
        return false;
    auto* info = reinterpret_cast<NMTTDISPINFOW*>(lParam);
    r.tipShown = win32backend::Wide(SelectionTip(r));
    info->lpszText = r.tipShown.data();
    return true;
}

bool IsChildOf(HWND window, HWND ancestor)
{
    return window != nullptr && (window == ancestor || ::IsChild(ancestor, window));
}

}  // namespace

namespace native {

bool SetComboItemTip(HWND comboBox, int index, const std::string& tip)
{
    WindowRecord* r = Find(comboBox);
    if (r == nullptr || !IsComboBox(comboBox) || index < 0 ||
        index >= static_cast<int>(::CallWindowProcW(r->classProc, comboBox, CB_GETCOUNT, 0, 0)))
        return false;
    if (r->itemTips.size() <= static_cast<std::size_t>(index))
        r->itemTips.resize(static_cast<std::size_t>(index) + 1);
    r->itemTips[static_cast<std::size_t>(index)] = tip;
    return true;
}

std::string ComboItemTip(HWND comboBox, int index)
{
    WindowRecord* r = Find(comboBox);
    if (r == nullptr || index < 0 || static_cast<std::size_t>(index) >= r->itemTips.size())
        return "";
    return r->itemTips[static_cast<std::size_t>(index)];
}

HWND CreateDialogWindow(const DialogTemplate& t, HWND owner)
{
    EnsureInitialized();
    const std::vector<WORD> words = BuildDialogTemplateEx(t);
    HWND dialog = ::CreateDialogIndirectParamW(Module(), reinterpret_cast<LPCDLGTEMPLATEW>(words.data()),
                                               ::IsWindow(owner) ? owner : nullptr, &PlainDialogProc, 0);
    if (dialog == nullptr)
        return nullptr;
    WindowRecord& record = Subclass(dialog, true);
    // The dialog manager makes the controls in template order, which is
    // the order of the children; ids do not tell them apart (IDC_STATIC).
    int i = 0;
    for (HWND child = ::GetWindow(dialog, GW_CHILD); child != nullptr && i < t.controlCount && t.controls != nullptr;
         child = ::GetWindow(child, GW_HWNDNEXT), ++i) {
        Subclass(child, false);
        if (t.controls[i].kind == ControlKind::Icon)
            ::SendMessageW(child, STM_SETICON, reinterpret_cast<WPARAM>(layer::LoadIcon(t.controls[i].iconId)), 0);
    }
    PrepareDialogLayout(dialog, t, &record.layout);
    return dialog;
}

void DestroyWindow(HWND window)
{
    WindowRecord* r = Find(window);
    if (r != nullptr && r->inModalLoop)
        r->ended = true;
    ::DestroyWindow(window);
}

bool IsWindow(HWND window) { return window != nullptr && ::IsWindow(window); }

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!::IsWindow(window))
        return 0;
    WindowRecord* r = Find(window);
    // A window the layer did not make has no class procedure kept here:
    // the system's default handling is its default, and the message is
    // never sent back to the window that is handling it.
    if (r == nullptr)
        return CallWithUtf8Text(&::DefWindowProcW, window, message, wParam, lParam);
    if (IsComboBox(window) && (message == CB_ADDSTRING || message == CB_SETCURSEL || message == CB_RESETCONTENT))
        return ComboProc(*r, message, wParam, lParam);
    if (IsComboBox(window) && message == WM_MOUSEMOVE)
        MouseOverCombo(*r, message, wParam, lParam);
    if (IsComboBox(window) && message == WM_NOTIFY && AnswerTooltip(*r, lParam))
        return 0;
    // A handler of the layer that began the paint and then lets the class
    // paint hands it the paint's context: the class paints into it (as
    // controls do for WM_PAINT with a context in wParam) within the same
    // paint, and nothing is left to paint again.
    if (message == WM_PAINT && wParam == 0) {
        if (HDC dc = PaintUnderWay(window))
            return ::CallWindowProcW(r->classProc, window, WM_PAINT, reinterpret_cast<WPARAM>(dc), lParam);
    }
    // A disabled button is not clicked, by the user or by BM_CLICK.
    if (message == BM_CLICK && !::IsWindowEnabled(window))
        return 0;
    // A control that describes itself answers a screen reader itself.
    if (message == WM_GETOBJECT) {
        LRESULT answer = 0;
        if (win32backend::AnswerGetObject(window, wParam, lParam, &answer))
            return answer;
    }
    return CallWithUtf8Text(r->classProc, window, message, wParam, lParam);
}

INT_PTR RunModal(HWND dialog)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return -1;
    if (r->ended)
        return r->result;  // ended during its initialisation: never shown
    HWND owner = ::GetWindow(dialog, GW_OWNER);
    const bool ownerWasEnabled = owner != nullptr && ::IsWindowEnabled(owner);
    if (ownerWasEnabled)
        ::EnableWindow(owner, FALSE);
    CenterOnOwner(dialog);
    HWND focus = ::GetFocus();
    ::ShowWindow(dialog, SW_SHOW);
    layer::MarkStartTime("shown");
    ::SetForegroundWindow(dialog);
    if (IsChildOf(focus, dialog) && focus != dialog)
        ::SetFocus(focus);
    else
        FocusFirstTabStop(dialog);
    ::RedrawWindow(dialog, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
    layer::MarkStartTime("first-frame");
    ::PostMessageW(dialog, kDialogShownMessage, 0, 0);

    r->inModalLoop = true;
    MSG msg;
    bool quit = false;
    while ((r = Find(dialog)) != nullptr && !r->ended) {
        const BOOL got = ::GetMessageW(&msg, nullptr, 0, 0);
        if (got == 0) {
            quit = true;
            break;
        }
        if (got < 0)
            break;
        DispatchWithDialogKeys(msg);
    }
    if (ownerWasEnabled && ::IsWindow(owner)) {
        ::EnableWindow(owner, TRUE);
        ::SetActiveWindow(owner);
    }
    if (quit)
        ::PostQuitMessage(static_cast<int>(msg.wParam));  // for the loop outside
    r = Find(dialog);
    if (r == nullptr)
        return IDCANCEL;  // destroyed while it ran
    r->inModalLoop = false;
    ::ShowWindow(dialog, SW_HIDE);
    return r->result;
}

void EndModal(HWND dialog, INT_PTR result)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return;
    r->ended = true;
    r->result = result;
    // Hidden at once, as the dialog manager hides an ended dialog; the
    // loop wakes to see it ended.
    ::ShowWindow(dialog, SW_HIDE);
    ::PostMessageW(dialog, WM_NULL, 0, 0);
}

void ShowModeless(HWND dialog)
{
    CenterOnOwner(dialog);
    ::ShowWindow(dialog, SW_SHOW);
    ::UpdateWindow(dialog);
}

void FocusFirstTabStop(HWND dialog)
{
    if (HWND first = ::GetNextDlgTabItem(dialog, nullptr, FALSE))
        ::SetFocus(first);
}

HWND GetDlgItem(HWND dialog, int id) { return ::GetDlgItem(dialog, id); }

int GetDlgCtrlID(HWND window)
{
    return (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD) ? ::GetDlgCtrlID(window) : 0;
}

HWND GetParent(HWND window) { return ::GetParent(window); }
DWORD GetStyle(HWND window) { return static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE)); }
DWORD GetExStyle(HWND window) { return static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)); }

bool GetClientRect(HWND window, RECT* rect) { return rect != nullptr && ::GetClientRect(window, rect); }

bool GetWindowRect(HWND window, RECT* rect)
{
    if (rect == nullptr || !::GetWindowRect(window, rect))
        return false;
    // A control's rectangle is in its parent's client coordinates.
    if (::GetWindowLongW(window, GWL_STYLE) & WS_CHILD)
        ::MapWindowPoints(nullptr, ::GetParent(window), reinterpret_cast<POINT*>(rect), 2);
    return true;
}

void MoveWindow(HWND window, int x, int y, int width, int height)
{
    width = std::max(0, width);
    height = std::max(0, height);
    const DWORD style = static_cast<DWORD>(::GetWindowLongW(window, GWL_STYLE));
    if (!(style & WS_CHILD)) {
        // A dialog's size is its client area's, as in the Qt backend: the
        // frame and caption go around it.
        RECT r{0, 0, width, height};
        ::AdjustWindowRectEx(&r, style, FALSE, static_cast<DWORD>(::GetWindowLongW(window, GWL_EXSTYLE)));
        width = r.right - r.left;
        height = r.bottom - r.top;
    }
    ::MoveWindow(window, x, y, width, height, FALSE);
}

bool EnableWindow(HWND window, bool enable) { return ::EnableWindow(window, enable ? TRUE : FALSE) != 0; }
bool IsWindowEnabled(HWND window) { return ::IsWindowEnabled(window) != 0; }
bool ShowWindow(HWND window, int command) { return ::ShowWindow(window, command) != 0; }
bool ShowScrollBar(HWND window, int bar, bool show) { return ::ShowScrollBar(window, bar, show) != 0; }
bool IsWindowVisible(HWND window) { return ::IsWindowVisible(window) != 0; }
bool IsIconic(HWND window) { return ::IsIconic(window) != 0; }
HWND SetFocus(HWND window) { return ::SetFocus(window); }
HWND GetFocus() { return ::GetFocus(); }
void Invalidate(HWND window) { ::InvalidateRect(window, nullptr, TRUE); }
void UpdateWindow(HWND window) { ::UpdateWindow(window); }
void SetFont(HWND window, HFONT font) { layer::Deliver(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

}  // namespace native
