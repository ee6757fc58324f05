// Window records and the one window procedure every window of the layer
// gets: it hands each message to the layer, whose message maps take what
// they handle and pass the rest to the class's own procedure.
#include "window_record.h"

#include <memory>

#include "ui/native.h"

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
        return ::DefWindowProcA(window, message, wParam, lParam);
    if (message == kDialogShownMessage) {
        layer::DialogShown(window);
        return 0;
    }
    const WNDPROC classProc = record->classProc;
    const LRESULT result = layer::Deliver(window, message, wParam, lParam);
    if (message == WM_NCDESTROY) {
        // The last message the window gets: give it its own procedure back
        // and forget it, here and in the layer.
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(classProc));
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
        ::SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&LayerWindowProc)));
    WindowRecord& ref = *record;
    Records()[window] = std::move(record);
    return ref;
}

HINSTANCE Module() { return ::GetModuleHandleA(nullptr); }

}  // namespace win32backend
