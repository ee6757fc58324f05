// The layer's dialog templates as the Win32 dialog manager reads them: an
// in-memory DLGTEMPLATEEX with DS_SETFONT and the template's font, one
// DLGITEMTEMPLATEEX per control in tab order, built from the same template
// data the Qt backend uses.
#pragma once

#include <vector>

#include "ui/dialog_template.h"
#include "window_system_types.h"

namespace win32backend {

// The template in the layout DialogBoxIndirectParam and
// CreateDialogIndirectParam take (WORD-aligned, items DWORD-aligned). The
// dialog is made hidden (no WS_VISIBLE): it shows when it runs.
std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& dialogTemplate);

// The style a control of the template gets: WS_CHILD, WS_VISIBLE, its
// kind's type bits and the template's own.
DWORD ControlStyle(const ControlTemplate& control);

}  // namespace win32backend
