// Window records and the one window procedure every window of the layer
// gets: it hands each message to the layer, whose message maps take what
// they handle and pass the rest to the class's own procedure.
#include "window_record.h"

#include <memory>

#include "ui/native.h"
#include "wide_text.h"

namespace win32backend {

namespace {

std::map<HWND, std::unique_ptr<WindowRecord>>& Records()
{
    static std::map<HWND, std::unique_ptr<WindowRecord>> map;
    return map;
}

LRESULT CALLBACK LayerWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* record = Find(window);
    if (record == nullptr)
        return ::DefWindowProcW(window, message, wParam, lParam);
    // The window system's own texts (another program reading a control,
    // the dialog manager looking for a mnemonic) are UTF-16 and none of the
    // layer's business: the class answers them as they are.
    if (IsTextMessage(window, message))
        return ::CallWindowProcW(record->classProc, window, message, wParam, lParam);
    if (message == kDialogShownMessage) {
        layer::DialogShown(window);
        return 0;
    }
    // The layer's WM_DROPFILES carries the paths themselves, not a handle
    // of shell32's.
    if (message == WM_DROPFILES) {
        DeliverDroppedFiles(window, reinterpret_cast<HDROP>(wParam));
        return 0;
    }
    // A combo box reports a change of its selection; a key that leaves the
    // selection where it was (Down on the last entry) is no change.
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && lParam != 0) {
        if (WindowRecord* box = Find(reinterpret_cast<HWND>(lParam))) {
            const LRESULT selection = ::SendMessageW(box->handle, CB_GETCURSEL, 0, 0);
            if (selection == box->reportedSelection)
                return 0;
            box->reportedSelection = selection;
        }
    }
    // Moved to a monitor of another DPI: laid out again for it before the
    // layer hears of it.
    if (message == WM_DPICHANGED && record->dialog && lParam != 0)
        LayOutForDpi(window, &record->layout, LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
    const WNDPROC classProc = record->classProc;
    const LRESULT result = layer::Deliver(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        ReleaseDialogLayout(&record->layout);
        // The last message the window gets: give it its own procedure back
        // and forget it, here and in the layer.
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc));
        layer::WindowDestroyed(window);
        Records().erase(window);
    }
    return result;
}

}  // namespace

WindowRecord* Find(HWND window)
{
    auto it = Records().find(window);
    return it == Records().end() ? nullptr : it->second.get();
}

WindowRecord& Subclass(HWND window, bool dialog)
{
    auto record = std::make_unique<WindowRecord>();
    record->handle = window;
    record->dialog = dialog;
    record->classProc = reinterpret_cast<WNDPROC>(
        ::SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayerWindowProc)));
    WindowRecord& ref = *record;
    Records()[window] = std::move(record);
    return ref;
}

HINSTANCE Module() { return ::GetModuleHandleW(nullptr); }

}  // namespace win32backend
