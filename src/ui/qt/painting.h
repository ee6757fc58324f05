// The Qt backend's drawing surfaces, fonts and icon images.
#pragma once

#include <QFont>
#include <QPixmap>
#include <string>

#include "ui/dialog_units.h"
#include "ui/window_types.h"

namespace qtbackend {

struct WindowRecord;

// A font with the given character height in pixels, kerning off as in the
// Windows text calls, so that text measures as it does there.
QFont MakeFont(const std::string& face, int pixelHeight);
// The font of a dialog built from a template: the face at its point size,
// narrowed until its average letter is no wider than the base unit (base,
// measured on the face as it is), so that texts fit the controls laid out
// for the Windows dialog face.
QFont DialogFont(const char* face, int pointSize, const DialogBaseUnits& base);
// A font's ascent and height as Windows rounds them for the text metrics
// (tmAscent, tmHeight): the ascent and the descent each rounded up. For 8
// point Liberation Sans that is 10 + 3 = 13, the height of MS Shell Dlg.
int TextAscent(const QFont& font);
int TextHeight(const QFont& font);
// The font behind a handle the layer made; false for any other handle.
bool FontFromHandle(HFONT font, QFont* out);
// The icon drawn at its own size, transparent where its mask says so; a
// null pixmap for an unknown handle.
QPixmap IconPixmap(HICON icon);
// Ends the painter of the paint context that is open on the window, so
// that the window's own painting can run in between.
void EndSurfacePainting(WindowRecord& record);
QColor ToQColor(COLORREF color);

}  // namespace qtbackend
