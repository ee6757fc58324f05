// Input for tests and scripted runs, delivered through Qt's window-system
// interface (QtTest), so hit-testing, mouse tracking, focus, shortcuts and
// mnemonics work as they do for a real pointer and keyboard.
#include "ui/test_input.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QUrl>
#include <QMenu>
#include <QListView>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <functional>
#include <memory>
#include <utility>

#include "ui/native.h"
#include "ui/qt/message_box.h"
#include "ui/qt/window_record.h"

using namespace qtbackend;

namespace {

// The top-level window of a handle and the point in it that is (x, y) of
// the handle's client area.
bool Locate(HWND window, int x, int y, QWindow** top, QPoint* point)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr)
        return false;
    QWidget* topWidget = r->client->window();
    *top = topWidget->windowHandle();
    if (*top == nullptr || !topWidget->isVisible())
        return false;
    *point = r->client->mapTo(topWidget, QPoint(x, y));
    return true;
}

Qt::Key QtKey(UINT virtualKey)
{
    switch (virtualKey) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_F4: return Qt::Key_F4;
    case VK_F10: return Qt::Key_F10;
    case VK_APPS: return Qt::Key_Menu;
    case VK_HOME: return Qt::Key_Home;
    case VK_END: return Qt::Key_End;
    default:
        break;
    }
    // Letters and digits have their ASCII capitals as key codes.
    if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9'))
        return static_cast<Qt::Key>(virtualKey);
    return Qt::Key_unknown;
}

std::string RoleName(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::List: return "list";
    case QAccessible::ListItem: return "list item";
    case QAccessible::StaticText: return "static text";
    default: return "other";
    }
}

uitest::AccessibleNode NodeOf(QAccessibleInterface* iface, const QWidget* client)
{
    uitest::AccessibleNode node;
    node.role = RoleName(iface->role());
    node.name = iface->text(QAccessible::Name).toStdString();
    node.description = iface->text(QAccessible::Description).toStdString();
    node.focused = iface->state().focused;
    const QRect r = iface->rect();
    const QPoint topLeft = client->mapFromGlobal(r.topLeft());
    node.bounds = RECT{topLeft.x(), topLeft.y(), topLeft.x() + r.width(), topLeft.y() + r.height()};
    return node;
}

// Runs then once shown() holds, or after about two seconds whatever it
// says. Polled from the event loop, which a menu's or a modal dialog's own
// loop keeps running.
void WhenShown(std::function<bool()> shown, std::function<void()> then)
{
    auto* timer = new QTimer;
    auto waited = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, shown, then] {
        if (!shown() && ++*waited < 200)
            return;
        timer->stop();
        timer->deleteLater();
        then();
    });
    timer->start(10);
}

// A key pressed and released with the modifiers held, the window focused.
bool KeyWith(HWND window, UINT virtualKey, Qt::KeyboardModifiers modifiers);

}  // namespace

namespace uitest {

bool PlatformAccessible(HWND window, AccessibleNode* out)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr || out == nullptr)
        return false;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(r->client.data());
    if (iface == nullptr)
        return false;
    *out = NodeOf(iface, r->client);
    QAccessibleInterface* focused = iface->focusChild();
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* child = iface->child(i)) {
            if (child == focused)
                out->focusedChild = i;
            out->children.push_back(NodeOf(child, r->client));
        }
    }
    return true;
}


void EnsureWindowSystem() { native::EnsureInitialized(); }

void PumpEvents()
{
    native::ProcessPendingEvents();
    // What work in the background finds, work that those events started
    // included, is a window's event like any other.
    layer::WaitForBackgroundWork();
}

bool MouseMove(HWND window, int x, int y)
{
    QWindow* top = nullptr;
    QPoint point;
    if (!Locate(window, x, y, &top, &point))
        return false;
    QTest::mouseMove(top, point);
    return true;
}

bool Click(HWND window, int x, int y)
{
    QWindow* top = nullptr;
    QPoint point;
    if (!Locate(window, x, y, &top, &point))
        return false;
    QTest::mouseClick(top, Qt::LeftButton, Qt::NoModifier, point);
    layer::WaitForBackgroundWork();
    return true;
}

bool Key(HWND window, UINT virtualKey, bool alt) { return KeyWith(window, virtualKey, alt ? Qt::AltModifier : Qt::NoModifier); }

bool ShiftKey(HWND window, UINT virtualKey) { return KeyWith(window, virtualKey, Qt::ShiftModifier); }

bool RightClick(HWND window, int x, int y)
{
    QWindow* top = nullptr;
    QPoint point;
    if (!Locate(window, x, y, &top, &point))
        return false;
    // The window turns the button into a context menu event, as for a
    // real pointer.
    QTest::mouseClick(top, Qt::RightButton, Qt::NoModifier, point);
    layer::WaitForBackgroundWork();
    return true;
}

}  // namespace uitest

namespace {

bool KeyWith(HWND window, UINT virtualKey, Qt::KeyboardModifiers modifiers)
{
    WindowRecord* r = Find(window);
    Qt::Key key = QtKey(virtualKey);
    if (r == nullptr || r->client == nullptr || key == Qt::Key_unknown)
        return false;
    QWidget* topWidget = r->client->window();
    if (r->kind != WindowKind::Dialog)
        r->client->setFocus(Qt::OtherFocusReason);
    QWindow* top = topWidget->windowHandle();
    if (top == nullptr)
        return false;
    QTest::keyClick(top, key, modifiers);
    // A user sees what the key did once the window has done it, work in
    // the background included.
    layer::WaitForBackgroundWork();
    return true;
}

}  // namespace

namespace uitest {

void WhenMenuOpens(std::function<void()> then)
{
    WhenShown([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, std::move(then));
}

std::vector<std::string> OpenMenuItems()
{
    std::vector<std::string> items;
    if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget()))
        for (QAction* action : menu->actions())
            items.push_back(action->isSeparator() ? std::string() : action->text().toStdString());
    return items;
}

std::vector<MenuItemCheck> OpenMenuChecks()
{
    std::vector<MenuItemCheck> items;
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QAccessibleInterface* tree = menu != nullptr ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    for (int i = 0; tree != nullptr && i < tree->childCount(); ++i) {
        QAccessibleInterface* item = tree->child(i);
        if (item == nullptr || item->role() != QAccessible::MenuItem)
            continue;
        const QAccessible::State state = item->state();
        items.push_back({item->text(QAccessible::Name).toStdString(), state.checkable != 0, state.checked != 0});
    }
    return items;
}

bool MenuKey(UINT virtualKey)
{
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    Qt::Key key = QtKey(virtualKey);
    if (menu == nullptr || key == Qt::Key_unknown)
        return false;
    QTest::keyClick(menu, key);
    layer::WaitForBackgroundWork();
    return true;
}

// The file dialog shown, if any: the modal stack's top, or any visible one
// (a window system may not make it the active modal widget).
static QFileDialog* OpenFileDialog()
{
    if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
        return dialog;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog != nullptr && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

void WhenFileDialogOpens(std::function<void()> then)
{
    WhenShown([] { return OpenFileDialog() != nullptr; }, std::move(then));
}

bool AnswerFileDialog(const std::string& path)
{
    QFileDialog* dialog = OpenFileDialog();
    if (dialog == nullptr)
        return false;
    if (path.empty()) {
        dialog->reject();
        return true;
    }
    // Typed into the file name box, as a user does (selectFile would wait
    // for the dialog's model to have read the directory).
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    if (name == nullptr)
        return false;
    name->setText(QString::fromStdString(path));
    // As the Open button does (QFileDialog's accept is not public).
    QMetaObject::invokeMethod(dialog, "accept", Qt::DirectConnection);
    return true;
}

bool DropFiles(HWND window, int x, int y, const std::vector<std::string>& paths)
{
    QWindow* top = nullptr;
    QPoint point;
    if (!Locate(window, x, y, &top, &point))
        return false;
    WindowRecord* r = Find(window);
    QWidget* topWidget = r->client->window();
    // As Qt's own drag handling does: the deepest widget under the point,
    // or the nearest of its parents that accepts drops, takes them.
    QWidget* target = topWidget->childAt(point);
    if (target == nullptr)
        target = topWidget;
    while (target != nullptr && !target->acceptDrops())
        target = target->isWindow() ? nullptr : target->parentWidget();
    if (target == nullptr)
        return false;
    QMimeData data;
    QList<QUrl> urls;
    for (const std::string& path : paths)
        urls.push_back(QUrl::fromLocalFile(QString::fromStdString(path)));
    data.setUrls(urls);
    const QPoint at = target->mapFrom(topWidget, point);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    layer::WaitForBackgroundWork();
    return drop.isAccepted();
}

bool DroppedList(HWND comboBox, DroppedListShape* shape)
{
    WindowRecord* r = Find(comboBox);
    auto* combo = r != nullptr ? qobject_cast<QComboBox*>(r->client.data()) : nullptr;
    if (combo == nullptr || combo->view() == nullptr || !combo->view()->isVisible())
        return false;
    QAbstractItemView* view = combo->view();
    // The list sits in a frame of its own: that is what the user sees.
    shape->height = view->window()->height();
    shape->entryHeight = combo->count() > 0 ? view->visualRect(combo->model()->index(0, 0)).height() : 0;
    shape->scrollBar = view->verticalScrollBar() != nullptr && view->verticalScrollBar()->isVisible();
    return true;
}

bool ChooseSystemMenuItem(HWND window, UINT id)
{
    for (const MenuItem& item : layer::SystemMenuItems(window)) {
        if (!(item.flags & MF_SEPARATOR) && !(item.flags & (MF_GRAYED | MF_DISABLED)) && item.id == id) {
            layer::Deliver(window, WM_SYSCOMMAND, id, 0);
            layer::WaitForBackgroundWork();
            return true;
        }
    }
    return false;
}

std::string ShownText(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr)
        return std::string();
    switch (r->kind) {
    case WindowKind::Edit:
        return static_cast<QPlainTextEdit*>(r->client.data())->toPlainText().toStdString();
    case WindowKind::Button:
        return static_cast<QPushButton*>(r->client.data())->text().toStdString();
    case WindowKind::ComboBox:
        return static_cast<QComboBox*>(r->client.data())->currentText().toStdString();
    case WindowKind::Dialog:
        return r->host->windowTitle().toStdString();
    default:
        return r->text;
    }
}

std::string ClipboardText() { return QGuiApplication::clipboard()->text().toStdString(); }

HWND FocusedWindow() { return native::GetFocus(); }

bool ProbeMessageBox(const char* text, const char* caption, UINT type, MessageBoxProbe* out)
{
    native::EnsureInitialized();
    std::unique_ptr<ProgramMessageBox> box = MakeProgramMessageBox(nullptr, text, caption, type);
    box->show();
    QCoreApplication::processEvents();
    QGuiApplication::clipboard()->clear();
    QWidget* focus = box->focusWidget() != nullptr ? box->focusWidget() : box.get();
    QTest::keyClick(focus, Qt::Key_C, Qt::ControlModifier);
    out->copied = QGuiApplication::clipboard()->text().toStdString();
    out->width = box->width();
    QFont bold = box->font();
    bold.setBold(true);
    out->captionWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
    // Qt names the text's label; the icon's is another.
    QLabel* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (label == nullptr)
        return false;
    const QImage image = label->grab().toImage();
    out->lineStarts.clear();
    bool inLine = false;
    for (int y = 0; y < image.height(); ++y) {
        int first = -1;
        for (int x = 0; x < image.width() && first < 0; ++x)
            if (qGray(image.pixel(x, y)) < 128)
                first = x;
        if (first < 0) {
            inLine = false;
            continue;
        }
        if (!inLine)
            out->lineStarts.push_back(first);
        else
            out->lineStarts.back() = std::min(out->lineStarts.back(), first);
        inLine = true;
    }
    box->close();
    return true;
}

}  // namespace uitest
