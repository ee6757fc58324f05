// What the Qt backend keeps for each window handle: the window's kind,
// styles and text, and the widgets that stand for it. A control is a host
// widget that paints the non-client frame, holding a client widget that
// paints, takes the pointer and defines client coordinates.
#pragma once

#include <QFont>
#include <QPointer>
#include <QWidget>
#include <string>
#include <vector>

#include "ui/dialog_template.h"
#include "ui/dialog_units.h"
#include "ui/window_types.h"

class QEventLoop;
class QPaintEvent;

namespace qtbackend {

enum class WindowKind { Dialog, Static, Icon, Button, ComboBox, Edit };

struct PaintSurface;

struct WindowRecord {
    HWND handle = nullptr;
    WindowKind kind = WindowKind::Static;
    int id = 0;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;  // a control's dialog; a dialog's owner
    std::string text;
    QPointer<QWidget> host;    // placed in the parent (the window itself for a dialog)
    QPointer<QWidget> client;  // the client area
    QFont font;
    HICON bigIcon = nullptr;
    HICON smallIcon = nullptr;

    // A dialog's controls in tab order, its base units and default button.
    std::vector<HWND> children;
    DialogBaseUnits baseUnits{0, 0};
    int defaultId = IDOK;

    // Set while the window's client paints, so that a paint context
    // begun then draws on it.
    QPaintEvent* paintEvent = nullptr;
    PaintSurface* surface = nullptr;

    // A modal dialog's loop and result.
    QEventLoop* loop = nullptr;
    bool ended = false;
    INT_PTR result = 0;
};

// The record of a live window, or nullptr.
WindowRecord* Find(HWND window);
WindowRecord& NewRecord(WindowKind kind);
void EraseRecord(HWND window);
// The window whose client or host widget this is, or nullptr.
HWND HandleOfWidget(const QWidget* widget);

// Client pixels of the non-client frame that a control's styles ask for:
// a dialog frame (3) or a border (1), a client edge (2), a static edge (1).
int FrameThickness(DWORD style, DWORD exStyle);

// The colours of the classic window look.
QColor FaceColor();

// Paints the window's client by sending it WM_PAINT.
void PaintThroughMessages(HWND window, QPaintEvent* event);

// The client widget's own painting (what the kind's default procedure
// paints for WM_PAINT).
void NativePaint(WindowRecord& record);

}  // namespace qtbackend
