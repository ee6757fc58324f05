#include "message_box.h"

#include <algorithm>
#include <vector>

namespace win32backend {

namespace {

// What a title bar takes beside the caption's text: the window's icon, its
// buttons and their margins (as the Qt box allows).
constexpr int kTitleBarAllowance = 150;

// A box while it opens and runs.
struct FittedBox {
    HHOOK activationHook = nullptr;  // WH_CBT: the box's window as it is made
    HHOOK keyHook = nullptr;         // WH_MSGFILTER: Ctrl+C in the box's loop
    WNDPROC boxProc = nullptr;       // the box's own procedure, subclassed
    std::wstring text, caption;
};

// The box being opened on this thread, until its window is made.
thread_local FittedBox* opening = nullptr;

// Each fitted box keeps its record as a window property: a box opened from
// another box's loop (a read that ends while a box is up) has its own.
const wchar_t kFittedBoxProperty[] = L"Slicewatcher.FittedBox";

FittedBox* FittedBoxOf(HWND window)
{
    return window != nullptr ? static_cast<FittedBox*>(::GetPropW(window, kFittedBoxProperty)) : nullptr;
}

bool HasIndentedLine(const std::wstring& text)
{
    if (!text.empty() && text[0] == L' ')
        return true;
    return text.find(L"\n ") != std::wstring::npos;
}

std::wstring WindowText(HWND window)
{
    std::wstring text(static_cast<std::size_t>(::GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(::GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

bool IsClass(HWND window, const wchar_t* name)
{
    wchar_t className[32] = {};
    ::GetClassNameW(window, className, 32);
    return ::lstrcmpiW(className, name) == 0;
}

std::vector<HWND> Children(HWND box, const wchar_t* className)
{
    std::vector<HWND> found;
    for (HWND child = ::GetWindow(box, GW_CHILD); child != nullptr; child = ::GetWindow(child, GW_HWNDNEXT))
        if (IsClass(child, className))
            found.push_back(child);
    return found;
}

// The box's text: the static that holds the most of it (the icon's static
// holds none).
HWND TextLabel(HWND box)
{
    HWND label = nullptr;
    int longest = -1;
    for (HWND child : Children(box, L"Static")) {
        const int length = ::GetWindowTextLengthW(child);
        if (length > longest) {
            label = child;
            longest = length;
        }
    }
    return label;
}

RECT RectIn(HWND box, HWND child)
{
    RECT r{};
    ::GetWindowRect(child, &r);
    ::MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void MoveBy(HWND box, HWND child, int dx, int dy, int dw, int dh)
{
    const RECT r = RectIn(box, child);
    ::SetWindowPos(child, nullptr, r.left + dx, r.top + dy, r.right - r.left + dw, r.bottom - r.top + dh,
                   SWP_NOZORDER | SWP_NOACTIVATE);
}

void GrowBox(HWND box, int dw, int dh)
{
    RECT frame{};
    ::GetWindowRect(box, &frame);
    ::SetWindowPos(box, nullptr, frame.left - dw / 2, frame.top - dh / 2, frame.right - frame.left + dw,
                   frame.bottom - frame.top + dh, SWP_NOZORDER | SWP_NOACTIVATE);
}

// The caption's width in the system's caption font, made bold as many
// title bars draw it.
int CaptionWidth(HWND box, const std::wstring& caption)
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (!::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return 0;
    metrics.lfCaptionFont.lfWeight = FW_BOLD;
    HFONT font = ::CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = ::GetDC(box);
    HGDIOBJ old = ::SelectObject(dc, font);
    SIZE extent{};
    ::GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &extent);
    ::SelectObject(dc, old);
    ::ReleaseDC(box, dc);
    ::DeleteObject(font);
    return extent.cx;
}

// Wide enough for the caption: the box grows about its middle, and its
// buttons (centred) and its text with it.
void FitCaption(HWND box, const std::wstring& caption)
{
    RECT frame{};
    ::GetWindowRect(box, &frame);
    const int dw = CaptionWidth(box, caption) + kTitleBarAllowance - (frame.right - frame.left);
    if (dw <= 0)
        return;
    GrowBox(box, dw, 0);
    for (HWND button : Children(box, L"Button"))
        MoveBy(box, button, dw / 2, 0, 0, 0);
    if (HWND label = TextLabel(box))
        MoveBy(box, label, 0, 0, dw, 0);
}

// Indented lines wrapped by hand at the text's width, so that their
// continuations keep the indent; the box grows down for the lines added.
void FitIndentedText(HWND box, const std::wstring& text)
{
    HWND label = TextLabel(box);
    if (label == nullptr || !HasIndentedLine(text))
        return;
    RECT client{};
    ::GetClientRect(label, &client);
    HDC dc = ::GetDC(label);
    HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageW(label, WM_GETFONT, 0, 0)));
    const std::wstring wrapped = WrapKeepingIndent(text, client.right, [dc](const std::wstring& line) {
        SIZE extent{};
        ::GetTextExtentPoint32W(dc, line.c_str(), static_cast<int>(line.size()), &extent);
        return static_cast<int>(extent.cx);
    });
    RECT needed{0, 0, client.right, 0};
    ::DrawTextW(dc, wrapped.c_str(), -1, &needed, DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS | DT_NOPREFIX);
    ::SelectObject(dc, old);
    ::ReleaseDC(label, dc);
    const int dh = needed.bottom - client.bottom;
    if (dh > 0) {
        GrowBox(box, 0, dh);
        MoveBy(box, label, 0, 0, 0, dh);
        for (HWND button : Children(box, L"Button"))
            MoveBy(box, button, 0, dh, 0, 0);
    }
    ::SetWindowTextW(label, wrapped.c_str());
}

// As Windows' own boxes copy themselves: caption, text and buttons between
// dashed lines, CR LF line breaks.
void CopyBox(HWND box, const FittedBox& fitted)
{
    const std::wstring rule = L"---------------------------\r\n";
    std::wstring text;
    for (wchar_t c : fitted.text)
        text += c == L'\n' ? std::wstring(L"\r\n") : std::wstring(1, c);
    std::wstring copied = rule + fitted.caption + L"\r\n" + rule + text + L"\r\n" + rule;
    for (HWND button : Children(box, L"Button")) {
        std::wstring label = WindowText(button);
        label.erase(std::remove(label.begin(), label.end(), L'&'), label.end());
        copied += label + L"   ";
    }
    copied += L"\r\n" + rule;
    if (!::OpenClipboard(box))
        return;
    ::EmptyClipboard();
    const std::size_t bytes = (copied.size() + 1) * sizeof(wchar_t);
    if (HGLOBAL data = ::GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        if (void* target = ::GlobalLock(data)) {
            std::copy(copied.c_str(), copied.c_str() + copied.size() + 1, static_cast<wchar_t*>(target));
            ::GlobalUnlock(data);
            if (::SetClipboardData(CF_UNICODETEXT, data) == nullptr)
                ::GlobalFree(data);
        } else {
            ::GlobalFree(data);
        }
    }
    ::CloseClipboard();
}

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    FittedBox* fitted = FittedBoxOf(window);
    if (fitted == nullptr || fitted->boxProc == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    const WNDPROC boxProc = fitted->boxProc;
    switch (message) {
    case WM_INITDIALOG: {
        // The system lays the box out here; it is fitted after that.
        const LRESULT result = ::CallWindowProcW(boxProc, window, message, wParam, lParam);
        FitCaption(window, fitted->caption);
        FitIndentedText(window, fitted->text);
        return result;
    }
    case WM_COPY:
        CopyBox(window, *fitted);
        return 0;
    case WM_NCDESTROY:
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxProc));
        ::RemovePropW(window, kFittedBoxProperty);
        break;
    default:
        break;
    }
    return ::CallWindowProcW(boxProc, window, message, wParam, lParam);
}

// Ctrl+C wherever the focus is in the box (a button has it), before the
// dialog manager sees the key.
LRESULT CALLBACK KeyFilter(int code, WPARAM wParam, LPARAM lParam)
{
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && (msg->wParam == 'C' || msg->wParam == VK_INSERT) &&
        (::GetKeyState(VK_CONTROL) & 0x8000) != 0) {
        HWND root = msg->hwnd != nullptr ? ::GetAncestor(msg->hwnd, GA_ROOT) : nullptr;
        if (FittedBox* fitted = FittedBoxOf(root)) {
            CopyBox(root, *fitted);
            return TRUE;
        }
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

// The box's window as it is made, before the system lays it out: its
// procedure is subclassed to fit it once that is done.
LRESULT CALLBACK OpeningHook(int code, WPARAM wParam, LPARAM lParam)
{
    FittedBox* fitted = opening;
    HWND window = reinterpret_cast<HWND>(wParam);
    if (code == HCBT_CREATEWND && fitted != nullptr && IsClass(window, L"#32770")) {
        // The first dialog made after MessageBoxW was called is its box.
        opening = nullptr;
        if (::SetPropW(window, kFittedBoxProperty, fitted))
            fitted->boxProc = reinterpret_cast<WNDPROC>(
                ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&BoxProc)));
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

std::wstring WrapKeepingIndent(const std::wstring& text, int maxWidth,
                               const std::function<int(const std::wstring&)>& widthOf)
{
    std::wstring out;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = text.find(L'\n', start);
        const std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        const std::size_t firstWord = std::min(line.find_first_not_of(L' '), line.size());
        const std::wstring indent = line.substr(0, firstWord);
        std::wstring shown = line.substr(0, firstWord);
        bool wordOnLine = false;
        std::size_t at = firstWord;
        while (at < line.size()) {
            // A word with the spaces before it, kept as the text has them.
            std::size_t wordEnd = line.find(L' ', line.find_first_not_of(L' ', at));
            wordEnd = wordEnd == std::wstring::npos ? line.size() : wordEnd;
            const std::wstring piece = line.substr(at, wordEnd - at);
            if (wordOnLine && widthOf(shown + piece) > maxWidth) {
                out += shown + L'\n';
                shown = indent + piece.substr(std::min(piece.find_first_not_of(L' '), piece.size()));
            } else {
                shown += piece;
            }
            wordOnLine = true;
            at = wordEnd;
        }
        out += shown;
        if (end == std::wstring::npos)
            return out;
        out += L'\n';
        start = end + 1;
    }
}

int ShowFittedMessageBox(HWND owner, const std::wstring& text, const std::wstring& caption, UINT type)
{
    FittedBox fitted;
    fitted.text = text;
    fitted.caption = caption;
    FittedBox* outer = opening;
    opening = &fitted;
    fitted.activationHook = ::SetWindowsHookExW(WH_CBT, &OpeningHook, nullptr, ::GetCurrentThreadId());
    fitted.keyHook = ::SetWindowsHookExW(WH_MSGFILTER, &KeyFilter, nullptr, ::GetCurrentThreadId());
    const int answer = ::MessageBoxW(owner, text.c_str(), caption.c_str(), type);
    if (fitted.keyHook != nullptr)
        ::UnhookWindowsHookEx(fitted.keyHook);
    if (fitted.activationHook != nullptr)
        ::UnhookWindowsHookEx(fitted.activationHook);
    opening = outer;
    return answer;
}

}  // namespace win32backend
