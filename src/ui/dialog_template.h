// Dialog templates: a dialog and its controls described in dialog units, as a
// resource script describes them, and the registry through which a dialog
// class finds its template by id.
#pragma once

#include <cstdint>

#include "ui/window_types.h"

enum class ControlKind { PushButton, DefPushButton, Static, Icon, ComboBox, Edit };

// One control. Positions and sizes are in dialog units; the style holds the
// kind's own style bits beyond WS_CHILD and WS_VISIBLE, which every control
// gets. An Icon control shows the icon registered under iconId.
struct ControlTemplate {
    int id;
    ControlKind kind;
    const char* text;
    int x, y, cx, cy;
    std::uint32_t style;
    std::uint32_t exStyle;
    int iconId = 0;
};

// One dialog: its client size in dialog units, its font (face and points),
// and its controls in tab order.
struct DialogTemplate {
    int id;
    const char* caption;
    int cx, cy;
    const char* fontFace;
    int pointSize;
    std::uint32_t style;
    std::uint32_t exStyle;
    const ControlTemplate* controls;
    int controlCount;
};

// The template must live as long as any dialog built from it (a constant).
// Registering an id again replaces the earlier template.
void RegisterDialogTemplate(const DialogTemplate* dialogTemplate);
// nullptr when no template has that id.
const DialogTemplate* FindDialogTemplate(int id);
