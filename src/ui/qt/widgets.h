// The Qt widgets behind the window handles: each turns Qt's events into the
// window messages the layer's message maps expect.
#pragma once

#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QWidget>

#include "ui/window_types.h"

namespace qtbackend {

// A control's outer widget: draws the frame its styles ask for around the
// client widget.
class HostWidget : public QWidget {
public:
    HostWidget(HWND window, QWidget* parent);
    HWND Handle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    HWND handle_;
};

// A static's client: painted through WM_PAINT (so subclasses paint it),
// pointer moves and buttons reported as mouse messages.
// Keys: a static that takes the focus gets the navigation keys (the arrows
// when it asks for them with DLGC_WANTARROWS, Home and End) as WM_KEYDOWN,
// and WM_SETFOCUS and WM_KILLFOCUS as the focus comes and goes.
class StaticClient : public QWidget {
public:
    StaticClient(HWND window, QWidget* parent);
    HWND Handle() const { return handle_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    HWND handle_;
};

class ButtonClient : public QPushButton {
public:
    ButtonClient(HWND window, QWidget* parent);
    HWND Handle() const { return handle_; }

protected:
    // A mnemonic clicks at once, as on Windows (Qt animates the click and
    // reports it a tenth of a second later).
    bool event(QEvent* event) override;

private:
    HWND handle_;
};

// A drop-down list. Selection changes made by code are marked so that only
// the user's changes are reported.
class ComboClient : public QComboBox {
public:
    ComboClient(HWND window, QWidget* parent);
    // The open list shows entries this high, as many as fit in listHeight
    // (at least one), with a scroll bar beyond.
    void SetListShape(int entryHeight, int listHeight);
    // The closed box carries the tip of its selection (Qt shows an entry's
    // own ToolTipRole only in the open list): as its tooltip, and as its
    // accessible description, which a reader reads with the box.
    void ShowCurrentTip();
    bool programmatic = false;
};

class EditClient : public QPlainTextEdit {
public:
    EditClient(HWND window, QWidget* parent);
};

// A dialog window: its own client, the keyboard interface of dialogs, the
// system menu as its context menu, and the close box.
class DialogWidget : public QWidget {
public:
    DialogWidget(HWND window, QWidget* owner);
    HWND Handle() const { return handle_; }
    // Opened from the keyboard, the menu underlines its access keys. An edit
    // adds its own Copy and Select All to it.
    void ShowSystemMenu(const QPoint& globalPos, bool fromKeyboard, QPlainTextEdit* edit = nullptr);
    // The system menu while it is open, else nullptr.
    QMenu* OpenMenu() const { return openMenu_; }

protected:
    // The keys that open the system menu (Alt+Space, Shift+F10, the Menu
    // key) and the edit's context menu reach the dialog before the control
    // that has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Files dropped on a dialog that accepts drops reach it as WM_DROPFILES.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void PressDefaultButton();
    // Opens the system menu at the control that has the focus.
    void ShowSystemMenuAtFocus();
    HWND handle_;
    QPointer<QMenu> openMenu_;
    bool menuRequested_ = false;
};

}  // namespace qtbackend
