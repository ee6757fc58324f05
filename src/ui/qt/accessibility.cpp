// Accessibility for the controls the layer paints itself: Qt asks a factory
// for the interface of each widget, and for a static's client widget this
// gives one that reads the layer's description of the window
// (layer::DescribeAccessible) every time it is asked. A described control
// is a list whose items are interfaces of their own; the others keep the
// role and name a static has on any desktop: their text.
#include "ui/qt/accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <vector>

#include "ui/native.h"
#include "ui/qt/widgets.h"
#include "ui/qt/window_record.h"

namespace qtbackend {

namespace {

bool Describe(const QWidget* widget, AccessibleDescription* out)
{
    HWND window = HandleOfWidget(widget);
    return window != nullptr && layer::DescribeAccessible(window, out);
}

QString FromText(const std::string& text) { return QString::fromUtf8(text.c_str()); }

// One item of a described control. It has no QObject of its own: it knows
// its control and its place, and asks the control's description for the rest.
class ItemAccessible : public QAccessibleInterface {
public:
    ItemAccessible(QWidget* control, int index) : control_(control), index_(index) {}

    bool isValid() const override
    {
        AccessibleDescription d;
        return Item(&d) != nullptr;
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return control_ != nullptr ? control_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return control_ != nullptr ? QAccessible::queryAccessibleInterface(control_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text kind) const override
    {
        AccessibleDescription d;
        const AccessibleItem* item = Item(&d);
        if (item == nullptr)
            return QString();
        if (kind == QAccessible::Name)
            return FromText(item->name);
        if (kind == QAccessible::Description)
            return FromText(item->description);
        return QString();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        AccessibleDescription d;
        const AccessibleItem* item = Item(&d);
        if (item == nullptr)
            return QRect();
        const RECT& b = item->bounds;
        const QPoint topLeft = control_->mapToGlobal(QPoint(b.left, b.top));
        return QRect(topLeft, QSize(b.right - b.left, b.bottom - b.top));
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        AccessibleDescription d;
        if (Item(&d) == nullptr) {
            s.invalid = true;
            return s;
        }
        s.invisible = !control_->isVisible();
        s.disabled = !control_->isEnabled();
        if (d.itemsFocusable) {
            s.focusable = true;
            s.selectable = true;
            s.selected = index_ == d.focusedItem;
            s.focused = s.selected && control_->hasFocus();
        }
        return s;
    }

private:
    const AccessibleItem* Item(AccessibleDescription* d) const
    {
        if (control_ == nullptr || !Describe(control_, d) || index_ >= static_cast<int>(d->items.size()))
            return nullptr;
        return &d->items[static_cast<std::size_t>(index_)];
    }

    QPointer<QWidget> control_;
    int index_;
};

// A static's client widget.
class ControlAccessible : public QAccessibleWidget {
public:
    explicit ControlAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}
    ~ControlAccessible() override
    {
        for (QAccessible::Id id : items_)
            QAccessible::deleteAccessibleInterface(id);
    }

    QAccessible::Role role() const override
    {
        AccessibleDescription d;
        if (Describe(widget(), &d))
            return QAccessible::List;
        WindowRecord* r = Find(HandleOfWidget(widget()));
        return r != nullptr && r->kind == WindowKind::Icon ? QAccessible::Graphic : QAccessible::StaticText;
    }
    QString text(QAccessible::Text kind) const override
    {
        if (kind != QAccessible::Name)
            return QAccessibleWidget::text(kind);
        AccessibleDescription d;
        if (Describe(widget(), &d))
            return FromText(d.name);
        // A static says what it shows, without the '&' of a mnemonic.
        WindowRecord* r = Find(HandleOfWidget(widget()));
        return r != nullptr ? FromText(r->text).remove(QLatin1Char('&')) : QString();
    }
    int childCount() const override
    {
        AccessibleDescription d;
        return Describe(widget(), &d) ? static_cast<int>(d.items.size()) : QAccessibleWidget::childCount();
    }
    QAccessibleInterface* child(int index) const override
    {
        AccessibleDescription d;
        if (!Describe(widget(), &d))
            return QAccessibleWidget::child(index);
        if (index < 0 || index >= static_cast<int>(d.items.size()))
            return nullptr;
        return Item(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (QAccessible::accessibleInterface(items_[i]) == child)
                return child->isValid() ? static_cast<int>(i) : -1;
        return QAccessibleWidget::indexOfChild(child);
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        AccessibleDescription d;
        if (!Describe(widget(), &d))
            return QAccessibleWidget::childAt(x, y);
        const QPoint p = widget()->mapFromGlobal(QPoint(x, y));
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            const RECT& b = d.items[i].bounds;
            if (p.x() >= b.left && p.x() < b.right && p.y() >= b.top && p.y() < b.bottom)
                return Item(static_cast<int>(i));
        }
        return nullptr;
    }
    QAccessibleInterface* focusChild() const override
    {
        AccessibleDescription d;
        if (!Describe(widget(), &d) || !widget()->hasFocus() || d.focusedItem < 0 ||
            d.focusedItem >= static_cast<int>(d.items.size()))
            return nullptr;
        return Item(d.focusedItem);
    }

private:
    // Made when first asked for and kept, registered with Qt so that a
    // screen reader can name it by its id, until the control goes.
    QAccessibleInterface* Item(int index) const
    {
        while (static_cast<int>(items_.size()) <= index)
            items_.push_back(QAccessible::registerAccessibleInterface(
                new ItemAccessible(widget(), static_cast<int>(items_.size()))));
        return QAccessible::accessibleInterface(items_[static_cast<std::size_t>(index)]);
    }

    mutable std::vector<QAccessible::Id> items_;
};

// A dialog window (the main window, the About box) is a dialog to a reader.
// Its open system menu is a popup, which Qt lists nowhere in the tree (the
// application's children are its windows less the popups): the dialog
// lists it as its last child while it is open, so a reader finds it and its
// items where the menu's own parent says it is.
class DialogAccessible : public QAccessibleWidget {
public:
    explicit DialogAccessible(DialogWidget* dialog) : QAccessibleWidget(dialog, QAccessible::Dialog) {}

    int childCount() const override { return QAccessibleWidget::childCount() + (Menu() != nullptr ? 1 : 0); }
    QAccessibleInterface* child(int index) const override
    {
        const int own = QAccessibleWidget::childCount();
        if (index == own && Menu() != nullptr)
            return Menu();
        return QAccessibleWidget::child(index);
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (child != nullptr && child == Menu())
            return QAccessibleWidget::childCount();
        return QAccessibleWidget::indexOfChild(child);
    }

private:
    QAccessibleInterface* Menu() const
    {
        QMenu* menu = static_cast<DialogWidget*>(widget())->OpenMenu();
        return menu != nullptr && menu->isVisible() ? QAccessible::queryAccessibleInterface(menu) : nullptr;
    }
};

// Qt names a drop-down list on Linux by its selection and leaves its label
// to a relation that only Qt's own labels give: a list named by the layer
// (by the static beside it) says that name, and Qt's own interface, held
// inside, says everything else.
class NamedComboAccessible : public QAccessibleInterface {
public:
    NamedComboAccessible(QWidget* combo, QAccessibleInterface* qt)
        : combo_(combo), qt_(qt), qtId_(QAccessible::uniqueId(qt))
    {
    }
    ~NamedComboAccessible() override { QAccessible::deleteAccessibleInterface(qtId_); }

    bool isValid() const override { return combo_ != nullptr && qt_->isValid(); }
    QObject* object() const override { return qt_->object(); }
    QWindow* window() const override { return qt_->window(); }
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        return qt_->relations(match);
    }
    QAccessibleInterface* focusChild() const override { return qt_->focusChild(); }
    QAccessibleInterface* childAt(int x, int y) const override { return qt_->childAt(x, y); }
    QAccessibleInterface* parent() const override { return qt_->parent(); }
    QAccessibleInterface* child(int index) const override { return qt_->child(index); }
    int childCount() const override { return qt_->childCount(); }
    int indexOfChild(const QAccessibleInterface* child) const override { return qt_->indexOfChild(child); }
    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Name && combo_ != nullptr && !combo_->accessibleName().isEmpty())
            return combo_->accessibleName();
        return qt_->text(kind);
    }
    void setText(QAccessible::Text kind, const QString& text) override { qt_->setText(kind, text); }
    QRect rect() const override { return qt_->rect(); }
    QAccessible::Role role() const override { return qt_->role(); }
    QAccessible::State state() const override { return qt_->state(); }
    QColor foregroundColor() const override { return qt_->foregroundColor(); }
    QColor backgroundColor() const override { return qt_->backgroundColor(); }
    void* interface_cast(QAccessible::InterfaceType type) override { return qt_->interface_cast(type); }

private:
    QPointer<QWidget> combo_;
    QAccessibleInterface* qt_;
    QAccessible::Id qtId_;
};

// Set while the factory asks Qt for its own interface of an object.
bool askingQt = false;

QAccessibleInterface* Factory(const QString&, QObject* object)
{
    if (askingQt)
        return nullptr;
    if (auto* control = dynamic_cast<StaticClient*>(object))
        return new ControlAccessible(control);
    if (auto* combo = dynamic_cast<ComboClient*>(object); combo != nullptr && !combo->accessibleName().isEmpty()) {
        // Qt's interface is made and registered now; the one returned here
        // takes the object's place in Qt's registry after it.
        askingQt = true;
        QAccessibleInterface* qt = QAccessible::queryAccessibleInterface(object);
        askingQt = false;
        return qt != nullptr ? new NamedComboAccessible(combo, qt) : nullptr;
    }
    if (auto* dialog = dynamic_cast<DialogWidget*>(object))
        return new DialogAccessible(dialog);
    return nullptr;
}

}  // namespace

void InstallAccessibility() { QAccessible::installFactory(Factory); }

}  // namespace qtbackend

namespace native {

void NotifyAccessibleFocus(HWND window, int item)
{
    qtbackend::WindowRecord* r = qtbackend::Find(window);
    if (r == nullptr || r->client == nullptr || !QAccessible::isActive())
        return;
    // Posted: Qt tells of the widget's own focus only after the widget has
    // taken it, and a reader must hear of the item last.
    QPointer<QWidget> client = r->client;
    QTimer::singleShot(0, client, [client, item] {
        if (client == nullptr || !client->hasFocus())
            return;
        QAccessibleEvent event(client, QAccessible::Focus);
        if (item >= 0)
            event.setChild(item);
        QAccessible::updateAccessibility(&event);
    });
}

void NotifyAccessibleItemsChanged(HWND window)
{
    qtbackend::WindowRecord* r = qtbackend::Find(window);
    if (r == nullptr || r->client == nullptr || !QAccessible::isActive())
        return;
    QAccessibleEvent event(r->client.data(), QAccessible::ObjectReorder);
    QAccessible::updateAccessibility(&event);
}

}  // namespace native
