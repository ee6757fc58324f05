// The message box the layer shows with Qt: a QMessageBox that behaves as a
// Windows box does where Qt's does not. Ctrl+C copies the caption, the text
// and the buttons; a text whose lines are indented keeps each line's indent
// where the box wraps it; and the box is wide enough for its caption.
#pragma once

#include <QMessageBox>
#include <QString>
#include <memory>

#include "ui/window_types.h"

namespace qtbackend {

class ProgramMessageBox : public QMessageBox {
public:
    ProgramMessageBox(QMessageBox::Icon icon, const QString& caption, const QString& text,
                      QMessageBox::StandardButtons buttons, QWidget* parent);

    // What Ctrl+C puts on the clipboard, laid out as a Windows box copies
    // itself: caption, text and the buttons' texts between dashed lines.
    QString CopyText() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QString plainText_;
};

// The box for MessageBox(owner, text, caption, type): its icon and buttons
// from type's MB_ICON* and MB_* bits (OK where they name none).
std::unique_ptr<ProgramMessageBox> MakeProgramMessageBox(QWidget* parent, const char* text, const char* caption,
                                                         UINT type);

// The text as rich text in which each line is a paragraph set in by its
// leading spaces (spaceWidth pixels each), so that the lines it wraps into
// start there too; the other spaces are kept as they are.
QString IndentedLinesHtml(const QString& text, int spaceWidth);

}  // namespace qtbackend
