// A dialog's controls at the window's DPI. The dialog manager places them
// from the template once, at the DPI the dialog starts at; a per-monitor
// aware window that moves to a monitor of another DPI is laid out again
// here from the same template (the dialog manager's own re-layout is
// turned off, so that it is done once and the same way on every Windows
// and on Wine). Both times, a one-line label that its face draws wider than
// its template allows is made as wide as its text, up to the control it
// labels, instead of wrapping its last word onto a line its height hides.
#pragma once

#include <string>
#include <vector>

#include "ui/dialog_template.h"
#include "window_system_types.h"

namespace win32backend {

// What the layout keeps of a dialog's template: the controls' rectangles
// and kinds in child order (texts are read from the windows), its size and
// font; the DPI it is laid out for, and the font made for that DPI.
struct DialogLayout {
    int cx = 0;
    int cy = 0;
    int pointSize = 8;
    std::vector<ControlTemplate> controls;  // text not kept
    int dpi = 0;                            // 0: the system's, as made
    HFONT font = nullptr;                   // ours, after a DPI change
};

// After the dialog manager made the dialog and its controls: keeps the
// layout, turns the system's own DPI re-layout off and fits the labels.
void PrepareDialogLayout(HWND dialog, const DialogTemplate& dialogTemplate, DialogLayout* layout);
// WM_DPICHANGED: the dialog's font, controls and size for the new DPI (the
// low word of wParam), placed at the top-left corner the system suggests.
void LayOutForDpi(HWND dialog, DialogLayout* layout, int dpi, const RECT& suggested);
// The font made for a DPI change, when the dialog goes.
void ReleaseDialogLayout(DialogLayout* layout);

// The window's DPI: a dialog's (or its control's) from its last DPI
// change, else what the system says of the window.
int DpiOfWindow(HWND window);

}  // namespace win32backend
