#include "ui/qt/classic_style.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionMenuItem>
#include <QWidget>

namespace qtbackend {

namespace {

bool altHeld = false;

// The dots of Windows' focus rectangle: every other pixel of the one-pixel
// outline (those whose x + y is odd), inverted, so that they show on any
// face colour.
void DrawDottedRect(QPainter* p, const QRect& r)
{
    if (r.width() <= 0 || r.height() <= 0)
        return;
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    auto dot = [p](int x, int y) {
        if (((x + y) & 1) != 0)
            p->fillRect(QRect(x, y, 1, 1), Qt::white);
    };
    for (int x = r.left(); x <= r.right(); ++x) {
        dot(x, r.top());
        if (r.bottom() != r.top())
            dot(x, r.bottom());
    }
    for (int y = r.top() + 1; y < r.bottom(); ++y) {
        dot(r.left(), y);
        if (r.right() != r.left())
            dot(r.right(), y);
    }
    p->restore();
}

// Repaints the shown windows, whose underlines come or go.
void RepaintWindows()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->update();
}

void SetAltHeld(bool held)
{
    if (altHeld == held)
        return;
    altHeld = held;
    RepaintWindows();
}

class AltKeyWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease: {
            // Each key event reaches the filter once per widget it is
            // offered to; the key's own state is what counts.
            auto* key = static_cast<QKeyEvent*>(event);
            const bool press = event->type() == QEvent::KeyPress;
            if (key->key() == Qt::Key_Alt)
                SetAltHeld(press);
            else if (!(key->modifiers() & Qt::AltModifier))
                SetAltHeld(false);
            break;
        }
        case QEvent::ApplicationDeactivate:
            // The release of an Alt held while the window lost the keyboard
            // (Alt+Tab) never comes here.
            SetAltHeld(false);
            break;
        default:
            break;
        }
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

ClassicStyle::ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

// A drop-down list opens below its box with the height its template gives
// (Fusion's popup grows to every entry).
int ClassicStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                            QStyleHintReturn* returnData) const
{
    if (hint == QStyle::SH_ComboBox_Popup)
        return 0;
    if (hint == QStyle::SH_UnderlineShortcut) {
        if (widget != nullptr && widget->property(kKeyboardCuesProperty).toBool())
            return 1;
        return altHeld && widget != nullptr && widget->isActiveWindow() ? 1 : 0;
    }
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

void ClassicStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                               const QWidget* widget) const
{
    // A switch that is off shows no mark, as in a Windows menu (Fusion
    // draws an empty box); it stays checkable for a screen reader.
    const auto* item = element == CE_MenuItem ? qstyleoption_cast<const QStyleOptionMenuItem*>(option) : nullptr;
    if (item != nullptr && item->checkType == QStyleOptionMenuItem::NonExclusive && !item->checked) {
        QStyleOptionMenuItem unmarked(*item);
        unmarked.checkType = QStyleOptionMenuItem::NotCheckable;
        unmarked.state &= ~State_Off;
        QProxyStyle::drawControl(element, &unmarked, painter, widget);
        return;
    }
    const auto* button = element == CE_PushButton ? qstyleoption_cast<const QStyleOptionButton*>(option) : nullptr;
    if (button == nullptr) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // Fusion marks a focused button as it marks the default one (Exit has
    // both); Windows draws a dotted rectangle inside it instead, once the
    // keyboard has moved the focus.
    QStyleOptionButton plain(*button);
    plain.state &= ~State_HasFocus;
    QProxyStyle::drawControl(element, &plain, painter, widget);
    if ((button->state & State_HasFocus) && (button->state & State_KeyboardFocusChange))
        DrawDottedRect(painter, button->rect.adjusted(3, 3, -3, -3));
}

void WatchAltKey()
{
    static AltKeyWatcher* watcher = nullptr;
    if (watcher != nullptr)
        return;
    watcher = new AltKeyWatcher;
    watcher->setParent(QCoreApplication::instance());
    QCoreApplication::instance()->installEventFilter(watcher);
}

}  // namespace qtbackend
