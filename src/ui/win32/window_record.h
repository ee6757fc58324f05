// What the Win32 backend keeps for each window the layer made: the class's
// own window procedure (the window's default procedure, which the layer
// falls back on), a modal dialog's state, and the paints under way.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "dialog_layout.h"
#include "window_system_types.h"

#include <shellapi.h>  // HDROP

namespace win32backend {

// Posted to a modal dialog once its loop runs: it has been shown and
// painted, so layer::DialogShown may run what was posted for it.
constexpr UINT kDialogShownMessage = WM_APP + 0x51;

struct WindowRecord {
    HWND handle = nullptr;
    WNDPROC classProc = nullptr;  // what DefWindowProc calls
    bool dialog = false;
    // A modal dialog's loop and result.
    bool inModalLoop = false;
    bool ended = false;
    INT_PTR result = 0;
    // A combo box's selection when its parent last heard of a change, so
    // that a key that leaves the selection as it was reports nothing.
    LRESULT reportedSelection = CB_ERR;
    // A combo box's entry tips by position (native::SetComboItemTip), kept
    // in step with the entries as strings are added and the box emptied.
    std::vector<std::string> itemTips;
    // Its tooltip, made when the pointer first moves over a box with tips,
    // and the text the tooltip was last handed (it keeps only the pointer).
    HWND tooltip = nullptr;
    std::wstring tipShown;
    // A dialog's template measures and its DPI (dialog_layout.h).
    DialogLayout layout;
};

// The record of a window the layer made, or nullptr.
WindowRecord* Find(HWND window);
// Routes every message of the window through the layer (layer::Deliver)
// from now on; the class's procedure stays its default procedure.
WindowRecord& Subclass(HWND window, bool dialog);

// Hands a message from the queue on: to the dialog manager when it is a
// key of a dialog of the layer (IsDialogMessage), else translated and
// dispatched.
void DispatchWithDialogKeys(MSG& msg);

// Files dropped on a window (the system's WM_DROPFILES) reach the layer as
// WM_DROPFILES with their UTF-8 paths; the drop is finished either way.
// False when it named no file.
bool DeliverDroppedFiles(HWND window, HDROP drop);

// The module the program was loaded from (dialogs and icons belong to it).
HINSTANCE Module();

}  // namespace win32backend
