// Qt events in, window messages out: painting, the pointer, the dialog
// keyboard interface, the system menu, the close box and dropped files.
#include "ui/native.h"
#include "ui/qt/widgets.h"

#include <QAccessible>
#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QUrl>
#include <algorithm>

#include "ui/qt/classic_style.h"
#include "ui/qt/window_record.h"

namespace qtbackend {

namespace {

WPARAM MouseKeys(const QMouseEvent* event)
{
    WPARAM keys = 0;
    if (event->buttons() & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (event->buttons() & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (event->buttons() & Qt::MiddleButton)
        keys |= MK_MBUTTON;
    if (event->modifiers() & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (event->modifiers() & Qt::ControlModifier)
        keys |= MK_CONTROL;
    return keys;
}

LPARAM PointParam(const QMouseEvent* event)
{
    QPoint p = event->position().toPoint();
    return MAKELPARAM(static_cast<WORD>(p.x() & 0xFFFF), static_cast<WORD>(p.y() & 0xFFFF));
}

void Notify(HWND control, WORD code)
{
    WindowRecord* record = Find(control);
    if (record == nullptr || record->parent == nullptr)
        return;
    layer::Deliver(record->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(record->id), code),
                  reinterpret_cast<LPARAM>(control));
}

// The three-dimensional edges of the classic look, from the outside in.
void DrawEdge(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
    r.adjust(1, 1, -1, -1);
}

// An entry of an open drop-down list is as high as the font, as on
// Windows; Qt's own entries are half as high again.
class EntryHeightDelegate : public QStyledItemDelegate {
public:
    EntryHeightDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(height_);
        return size;
    }

private:
    int height_;
};

}  // namespace

HostWidget::HostWidget(HWND window, QWidget* parent) : QWidget(parent), handle_(window) {}

void HostWidget::paintEvent(QPaintEvent*)
{
    WindowRecord* record = Find(handle_);
    if (record == nullptr)
        return;
    QPainter p(this);
    QRect r = rect();
    const QColor highlight(255, 255, 255), light(227, 227, 227), shadow(160, 160, 160), dark(105, 105, 105);
    if (record->exStyle & WS_EX_DLGMODALFRAME) {
        DrawEdge(p, r, light, dark);
        DrawEdge(p, r, highlight, shadow);
        DrawEdge(p, r, FaceColor(), FaceColor());
    } else if (record->style & WS_BORDER) {
        DrawEdge(p, r, QColor(100, 100, 100), QColor(100, 100, 100));
    }
    if (record->exStyle & WS_EX_CLIENTEDGE) {
        DrawEdge(p, r, shadow, highlight);
        DrawEdge(p, r, dark, light);
    }
    if (record->exStyle & WS_EX_STATICEDGE)
        DrawEdge(p, r, shadow, highlight);
}

StaticClient::StaticClient(HWND window, QWidget* parent) : QWidget(parent), handle_(window)
{
    setAutoFillBackground(true);
}

void StaticClient::paintEvent(QPaintEvent* event) { PaintThroughMessages(handle_, event); }

void StaticClient::keyPressEvent(QKeyEvent* event)
{
    UINT key = 0;
    bool arrow = false;
    switch (event->key()) {
    case Qt::Key_Left: key = VK_LEFT; arrow = true; break;
    case Qt::Key_Right: key = VK_RIGHT; arrow = true; break;
    case Qt::Key_Up: key = VK_UP; arrow = true; break;
    case Qt::Key_Down: key = VK_DOWN; arrow = true; break;
    case Qt::Key_Home: key = VK_HOME; break;
    case Qt::Key_End: key = VK_END; break;
    default: break;
    }
    // Every other key (Enter, Esc) goes on to the dialog, as a Windows
    // dialog keeps the keys a control does not ask for.
    const bool wanted = key != 0 && event->modifiers() == Qt::NoModifier &&
                        (!arrow || (layer::Deliver(handle_, WM_GETDLGCODE, 0, 0) & DLGC_WANTARROWS) != 0);
    if (!wanted) {
        event->ignore();
        return;
    }
    layer::Deliver(handle_, WM_KEYDOWN, key, event->isAutoRepeat() ? (1 | (1u << 30)) : 1);
}

void StaticClient::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    layer::Deliver(handle_, WM_SETFOCUS, 0, 0);
}

void StaticClient::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    layer::Deliver(handle_, WM_KILLFOCUS, 0, 0);
}

void StaticClient::mouseMoveEvent(QMouseEvent* event)
{
    layer::Deliver(handle_, WM_MOUSEMOVE, MouseKeys(event), PointParam(event));
}

void StaticClient::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        layer::Deliver(handle_, WM_LBUTTONDOWN, MouseKeys(event), PointParam(event));
}

void StaticClient::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        layer::Deliver(handle_, WM_LBUTTONUP, MouseKeys(event), PointParam(event));
}

ButtonClient::ButtonClient(HWND window, QWidget* parent) : QPushButton(parent), handle_(window)
{
    setAutoDefault(false);
    connect(this, &QPushButton::clicked, this, [window] { Notify(window, BN_CLICKED); });
}

bool ButtonClient::event(QEvent* event)
{
    if (event->type() == QEvent::Shortcut && isEnabled()) {
        click();
        return true;
    }
    return QPushButton::event(event);
}

ComboClient::ComboClient(HWND window, QWidget* parent) : QComboBox(parent)
{
    setEditable(false);
    connect(this, &QComboBox::currentIndexChanged, this, [this, window](int) {
        ShowCurrentTip();
        if (!programmatic)
            Notify(window, CBN_SELCHANGE);
    });
}

void ComboClient::ShowCurrentTip()
{
    const QString tip = currentIndex() >= 0 ? itemData(currentIndex(), Qt::ToolTipRole).toString() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    if (accessibleDescription() != tip)
        setAccessibleDescription(tip);
}

void ComboClient::SetListShape(int entryHeight, int listHeight)
{
    entryHeight = std::max(1, entryHeight);
    setItemDelegate(new EntryHeightDelegate(entryHeight, this));
    setMaxVisibleItems(std::max(1, listHeight / entryHeight));
}

EditClient::EditClient(HWND, QWidget* parent) : QPlainTextEdit(parent)
{
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    document()->setDocumentMargin(2);
}

DialogWidget::DialogWidget(HWND window, QWidget* owner)
    : QWidget(owner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      handle_(window)
{
    setAutoFillBackground(true);
    setMouseTracking(true);
    // Watching the whole application: a key goes to the focused control
    // first, and a push button would take Alt+Space as Space (a click), a
    // drop-down list as the key that opens it.
    QCoreApplication::instance()->installEventFilter(this);
}

namespace {

// The edit a widget belongs to (the edit itself or its viewport), or nullptr.
QPlainTextEdit* EditOf(QObject* object)
{
    for (QObject* o = object; o != nullptr && o->isWidgetType(); o = o->parent()) {
        if (auto* edit = dynamic_cast<EditClient*>(o))
            return edit;
        if (static_cast<QWidget*>(o)->isWindow())
            break;
    }
    return nullptr;
}

}  // namespace

bool DialogWidget::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::ContextMenu) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return false;
    if (type == QEvent::ContextMenu) {
        auto* request = static_cast<QContextMenuEvent*>(event);
        // The Menu key, which the X11 platform turns into a context menu
        // event for the focused control after the key itself.
        if (request->reason() == QContextMenuEvent::Keyboard) {
            ShowSystemMenuAtFocus();
            return true;
        }
        // A click on the details box opens the window menu too, with the
        // box's own Copy and Select All, instead of the box's menu alone.
        if (QPlainTextEdit* edit = EditOf(watched)) {
            ShowSystemMenu(request->globalPos(), false, edit);
            return true;
        }
        return false;
    }
    auto* key = static_cast<QKeyEvent*>(event);
    const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
    // Alt+Space opens the system menu, as on Windows, whatever control of
    // this dialog has the focus.
    if (key->key() == Qt::Key_Space && modifiers == Qt::AltModifier) {
        ShowSystemMenu(mapToGlobal(QPoint(0, 0)), true);
        return true;
    }
    // Where the window manager keeps Alt+Space for its own menu, Shift+F10
    // and the Menu key open this one, from every control.
    if ((key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) ||
        (key->key() == Qt::Key_Menu && modifiers == Qt::NoModifier)) {
        ShowSystemMenuAtFocus();
        return true;
    }
    return false;
}

void DialogWidget::ShowSystemMenuAtFocus()
{
    // Opened once the key's events are all delivered: the Menu key comes
    // as a key and again as a context menu event, which must not open a
    // second menu when the first closes.
    if (menuRequested_)
        return;
    menuRequested_ = true;
    QTimer::singleShot(0, this, [this] {
        menuRequested_ = false;
        if (!isVisible() || openMenu_ != nullptr)
            return;
        QWidget* focus = focusWidget();
        QPlainTextEdit* edit = EditOf(focus);
        QPoint place = mapToGlobal(QPoint(0, 0));
        // Below the caret in the details box, at the corner of any other
        // control.
        if (edit != nullptr)
            place = edit->viewport()->mapToGlobal(edit->cursorRect().bottomLeft());
        else if (focus != nullptr)
            place = focus->mapToGlobal(QPoint(0, 0));
        ShowSystemMenu(place, true, edit);
    });
}

void DialogWidget::paintEvent(QPaintEvent* event) { PaintThroughMessages(handle_, event); }

void DialogWidget::mouseMoveEvent(QMouseEvent* event)
{
    layer::Deliver(handle_, WM_MOUSEMOVE, MouseKeys(event), PointParam(event));
}

void DialogWidget::PressDefaultButton()
{
    WindowRecord* record = Find(handle_);
    if (record == nullptr)
        return;
    // The focused push button is the default while it has the focus;
    // otherwise the dialog's default (DM_GETDEFID).
    HWND button = nullptr;
    int id = 0;
    if (auto* focused = dynamic_cast<ButtonClient*>(focusWidget()); focused != nullptr) {
        button = focused->Handle();
        id = Find(button) ? Find(button)->id : 0;
    } else {
        LRESULT def = layer::Deliver(handle_, DM_GETDEFID, 0, 0);
        id = HIWORD(static_cast<std::uintptr_t>(def)) == DC_HASDEFID ? LOWORD(static_cast<std::uintptr_t>(def)) : IDOK;
        for (HWND child : record->children)
            if (WindowRecord* c = Find(child); c != nullptr && c->id == id)
                button = child;
    }
    // A disabled default button does nothing, as on Windows.
    if (button != nullptr && Find(button) && Find(button)->host && !Find(button)->host->isEnabled())
        return;
    layer::Deliver(handle_, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(button));
}

void DialogWidget::keyPressEvent(QKeyEvent* event)
{
    WindowRecord* record = Find(handle_);
    if (record == nullptr) {
        QWidget::keyPressEvent(event);
        return;
    }
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() & (Qt::AltModifier | Qt::ControlModifier))
            break;
        PressDefaultButton();
        return;
    case Qt::Key_Escape: {
        HWND cancel = nullptr;
        for (HWND child : record->children)
            if (WindowRecord* c = Find(child); c != nullptr && c->id == IDCANCEL)
                cancel = child;
        layer::Deliver(handle_, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return;
    }
    default:
        break;
    }
    QWidget::keyPressEvent(event);
}

void DialogWidget::ShowSystemMenu(const QPoint& globalPos, bool fromKeyboard, QPlainTextEdit* edit)
{
    std::vector<MenuItem> items = layer::SystemMenuItems(handle_);
    if (items.empty() || openMenu_ != nullptr)
        return;
    QMenu menu(this);
    // Read by the style: a menu opened from the keyboard underlines its
    // access keys, as on Windows.
    menu.setProperty(kKeyboardCuesProperty, fromKeyboard);
    for (const MenuItem& item : items) {
        if (item.flags & MF_SEPARATOR) {
            menu.addSeparator();
            continue;
        }
        // A tab separates the accelerator text, which Qt shows on its own.
        QString text = QString::fromLocal8Bit(item.text.c_str());
        QString label = text.section('\t', 0, 0);
        QAction* action = menu.addAction(label);
        action->setData(static_cast<uint>(item.id));
        action->setEnabled(!(item.flags & (MF_GRAYED | MF_DISABLED)));
        // A switch is checkable when off too; any other item only while it
        // carries a check mark.
        action->setCheckable((item.flags & (MF_SWITCH | MF_CHECKED)) != 0);
        action->setChecked((item.flags & MF_CHECKED) != 0);
    }
    // The edit's own two items; their access keys are letters no item above
    // takes.
    QAction* copy = nullptr;
    QAction* selectAll = nullptr;
    if (edit != nullptr) {
        menu.addSeparator();
        copy = menu.addAction(QStringLiteral("Co&py"));
        copy->setEnabled(edit->textCursor().hasSelection());
        selectAll = menu.addAction(QStringLiteral("&Select All"));
        selectAll->setEnabled(!edit->document()->isEmpty());
    }
    QPointer<QPlainTextEdit> editShown(edit);
    openMenu_ = &menu;
    // A popup takes the keys without the focus, so a screen reader would
    // hear of nothing: the open menu takes the focus, which Qt tells it of,
    // and gives it back as it closes.
    QTimer::singleShot(0, &menu, [&menu] {
        if (!menu.isVisible())
            return;
        menu.setFocus(Qt::PopupFocusReason);
        // Qt tells of the focus only in an active window, which a popup is not.
        QAccessibleEvent focused(&menu, QAccessible::Focus);
        QAccessible::updateAccessibility(&focused);
    });
    QAction* chosen = menu.exec(globalPos);
    openMenu_ = nullptr;
    // The keyboard comes back to the dialog and its focused control, as on
    // Windows; a platform that activated the menu's own window need not give
    // it back by itself.
    if (isVisible())
        activateWindow();
    if (chosen == nullptr || Find(handle_) == nullptr)
        return;
    if (chosen == copy || chosen == selectAll) {
        if (editShown != nullptr)
            chosen == copy ? editShown->copy() : editShown->selectAll();
    } else {
        layer::Deliver(handle_, WM_SYSCOMMAND, chosen->data().toUInt(), 0);
    }
}

void DialogWidget::contextMenuEvent(QContextMenuEvent* event)
{
    ShowSystemMenu(event->globalPos(), event->reason() == QContextMenuEvent::Keyboard);
}

namespace {

// The local files among what is dragged; a drag of anything else is no drop
// for this window.
std::vector<std::string> DroppedFiles(const QMimeData* data)
{
    std::vector<std::string> paths;
    if (data == nullptr)
        return paths;
    for (const QUrl& url : data->urls()) {
        if (url.isLocalFile())
            paths.push_back(url.toLocalFile().toStdString());
    }
    return paths;
}

}  // namespace

void DialogWidget::dragEnterEvent(QDragEnterEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void DialogWidget::dragMoveEvent(QDragMoveEvent* event)
{
    if (!DroppedFiles(event->mimeData()).empty())
        event->acceptProposedAction();
}

void DialogWidget::dropEvent(QDropEvent* event)
{
    const std::vector<std::string> paths = DroppedFiles(event->mimeData());
    if (paths.empty())
        return;
    event->acceptProposedAction();
    layer::Deliver(handle_, WM_DROPFILES, reinterpret_cast<WPARAM>(&paths), 0);
}

void DialogWidget::closeEvent(QCloseEvent* event)
{
    // The close box is the system menu's Close: the dialog decides.
    event->ignore();
    layer::Deliver(handle_, WM_SYSCOMMAND, SC_CLOSE, 0);
}

}  // namespace qtbackend
