// Windows over Qt widgets: dialogs and their controls built from templates,
// each kind's default window procedure, modal loops, and the window
// queries of the layer.
#include <QApplication>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QComboBox>
#include <QEventLoop>
#include <QIcon>
#include <QScreen>
#include <QTimer>
#include <algorithm>
#include <cstring>

#include "ui/native.h"
#include "ui/qt/painting.h"
#include "ui/qt/widgets.h"
#include "ui/qt/window_record.h"
#include "ui/text_order.h"

using namespace qtbackend;

namespace {

// A combo entry carries two values beside its displayed string: the program's item data and, under
// the next role, the bytes as they were added. Sorting, CB_GETLBTEXTLEN and CB_GETLBTEXT work on
// those bytes, so characters the local encoding cannot convert to a QString and back still come
// out unchanged.
constexpr int kItemDataRole = Qt::UserRole;
constexpr int kItemTextRole = Qt::UserRole + 1;  // the string exactly as added

QString FromText(const std::string& text) { return QString::fromLocal8Bit(text.c_str()); }

// An edit shows CR LF as a line break.
QString EditDisplayText(const std::string& text)
{
    QString shown = FromText(text);
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return shown;
}

// Pushes the record's text out to the widget that shows it. The record stays the source for
// WM_GETTEXT, so an edit's CR LF pairs survive there although the widget receives bare line feeds.
void ApplyText(WindowRecord& record)
{
    if (record.host == nullptr)
        return;
    switch (record.kind) {
    case WindowKind::Dialog:
        record.host->setWindowTitle(FromText(record.text));
        break;
    case WindowKind::Button:
        static_cast<ButtonClient*>(record.client.data())->setText(FromText(record.text));
        break;
    case WindowKind::Edit:
        static_cast<EditClient*>(record.client.data())->setPlainText(EditDisplayText(record.text));
        break;
    case WindowKind::Static:
    case WindowKind::Icon:
        record.client->update();
        break;
    case WindowKind::ComboBox:
        break;  // a drop-down list shows its selection, not a text of its own
    }
}

// The icon is rebuilt from both slots each time, so clearing one slot drops just that picture, and
// clearing both leaves the window with an empty icon.
void ApplyWindowIcon(WindowRecord& record)
{
    if (record.kind != WindowKind::Dialog || record.host == nullptr)
        return;
    QIcon icon;
    if (HICON big = record.bigIcon)
        icon.addPixmap(IconPixmap(big));
    if (HICON small = record.smallIcon)
        icon.addPixmap(IconPixmap(small).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    record.host->setWindowIcon(icon);
}

// Both push button kinds become Button here; CreateControl keeps the difference by setting
// BS_DEFPUSHBUTTON and the widget's default flag. The last return covers a value outside the
// enumeration.
WindowKind KindOf(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return WindowKind::Button;
    case ControlKind::Static:
        return WindowKind::Static;
    case ControlKind::Icon:
        return WindowKind::Icon;
    case ControlKind::ComboBox:
        return WindowKind::ComboBox;
    case ControlKind::Edit:
        return WindowKind::Edit;
    }
    return WindowKind::Static;
}

// Makes one control: the record first, because the widgets are constructed with its handle, then
// the host, then the client inside it. The dialog's host, font and base units must be set by then.
// The dialog reference is used after NewRecord adds a record, so adding one must not move the
// existing records.
void CreateControl(WindowRecord& dialog, const ControlTemplate& control)
{
    WindowRecord& r = NewRecord(KindOf(control.kind));
    r.id = control.id;
    r.style = WS_CHILD | WS_VISIBLE | control.style;
    if (control.kind == ControlKind::DefPushButton)
        r.style |= BS_DEFPUSHBUTTON;
    // The type bits hold a number, so the old type is cleared before SS_ICON goes in. ORing alone
    // would turn SS_LEFTNOWORDWRAP (0x0C) into 0x0F instead of 0x03.
    if (control.kind == ControlKind::Icon)
        r.style = (r.style & ~SS_TYPEMASK) | SS_ICON;
    r.exStyle = control.exStyle;
    r.parent = dialog.handle;
    r.text = control.text != nullptr ? control.text : "";
    r.font = dialog.font;
    if (control.kind == ControlKind::Icon)
        r.bigIcon = layer::LoadIcon(control.iconId);

    const DialogBaseUnits& base = dialog.baseUnits;
    QRect geometry(DialogUnitsToPixelsX(control.x, base), DialogUnitsToPixelsY(control.y, base),
                   DialogUnitsToPixelsX(control.cx, base), DialogUnitsToPixelsY(control.cy, base));
    // A drop-down list's template height includes its open list; closed,
    // it is as high as its text with the edges around it.
    int listHeight = 0;
    // With base.y 13 and a template height of 100 pixels, the closed control is 21 high and the
    // open list gets the other 79. A template height of 21 or less is all closed control and
    // leaves 0 for the list.
    if (r.kind == WindowKind::ComboBox) {
        int closed = std::min(geometry.height(), base.y + 8);
        listHeight = geometry.height() - closed;
        geometry.setHeight(closed);
    }

    auto* host = new HostWidget(r.handle, dialog.host);
    host->setGeometry(geometry);
    host->setFont(r.font);
    r.host = host;
    int frame = FrameThickness(r.style, r.exStyle);
    // The client is the host less the frame on each side: a 100 by 20 host with a frame of 2 gives
    // a client at (2, 2) of 96 by 16. The clamp keeps a control smaller than its frame from
    // getting a negative size.
    QRect inner(frame, frame, std::max(0, geometry.width() - 2 * frame), std::max(0, geometry.height() - 2 * frame));

    QWidget* client = nullptr;
    switch (r.kind) {
    case WindowKind::Static:
    case WindowKind::Icon: {
        auto* s = new StaticClient(r.handle, host);
        // Tracking delivers pointer moves with no button held. An icon lets the pointer through
        // even with SS_NOTIFY, which agrees with WM_LBUTTONUP in DefWindowProc reporting clicks
        // for the Static kind alone.
        if ((r.style & SS_NOTIFY) && r.kind == WindowKind::Static) {
            s->setMouseTracking(true);
        } else {
            // Without SS_NOTIFY the pointer passes through a static.
            host->setAttribute(Qt::WA_TransparentForMouseEvents);
            s->setAttribute(Qt::WA_TransparentForMouseEvents);
        }
        client = s;
        break;
    }
    case WindowKind::Button: {
        auto* b = new ButtonClient(r.handle, host);
        b->setText(FromText(r.text));
        b->setDefault(control.kind == ControlKind::DefPushButton);
        client = b;
        break;
    }
    case WindowKind::ComboBox: {
        auto* c = new ComboClient(r.handle, host);
        c->SetListShape(base.y, listHeight);
        client = c;
        break;
    }
    case WindowKind::Edit: {
        auto* e = new EditClient(r.handle, host);
        // Qt's text edits reset their interaction flags when read-only is set, so the keyboard
        // flag below has to be added after this call.
        e->setReadOnly((r.style & ES_READONLY) != 0);
        // A read-only edit of Windows still shows its caret with the focus,
        // and the arrows move it and Shift selects; a reader follows it.
        e->setTextInteractionFlags(e->textInteractionFlags() | Qt::TextSelectableByKeyboard);
        e->setHorizontalScrollBarPolicy((r.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        e->setVerticalScrollBarPolicy((r.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
        if (r.style & ES_READONLY) {
            // A read-only edit has the dialog's face colour behind its text.
            QPalette palette = e->palette();
            palette.setColor(QPalette::Base, FaceColor());
            e->setPalette(palette);
        }
        e->setPlainText(EditDisplayText(r.text));
        client = e;
        break;
    }
    case WindowKind::Dialog:
        break;
    }
    // KindOf does not return Dialog, so one of the cases above has set the client.
    client->setGeometry(inner);
    client->setFont(r.font);
    r.client = client;

    bool focusable = r.kind == WindowKind::Button || r.kind == WindowKind::ComboBox || r.kind == WindowKind::Edit;
    // A static that is a tab stop takes the focus from the keyboard only: a
    // click on a Windows static leaves the focus where it is.
    const Qt::FocusPolicy tabStop = r.kind == WindowKind::Static ? Qt::TabFocus : Qt::StrongFocus;
    // A button, combo box or edit with WS_TABSTOP takes the focus by Tab and click, and without it
    // by click alone. A static without WS_TABSTOP takes none. StrongFocus contains the TabFocus
    // bit that CreateDialogWindow tests when it chains the tab order.
    client->setFocusPolicy((r.style & WS_TABSTOP) ? tabStop : focusable ? Qt::ClickFocus : Qt::NoFocus);
    host->setFocusPolicy(Qt::NoFocus);
    // The host refuses the focus itself and passes a setFocus call on to the client, so the focus
    // does not rest on the frame.
    host->setFocusProxy(client);
    if (r.style & WS_DISABLED)
        host->setEnabled(false);
    if (!(r.style & WS_VISIBLE))
        host->hide();
    // One handle is added for each template control, in template order. CreateDialogWindow relies
    // on this when it uses a template index to find a child, and FocusFirstTabStop and GetDlgItem
    // search in the same order.
    dialog.children.push_back(r.handle);
}

// Answers the combo box messages that DefWindowProc passes on. A message in that range without a
// case here returns 0, and a combo box whose widget is gone returns CB_ERR.
LRESULT ComboProc(WindowRecord& r, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* combo = static_cast<ComboClient*>(r.client.data());
    if (combo == nullptr)
        return CB_ERR;
    int count = combo->count();
    // The unsigned parameter is read back as signed, so a caller's -1 arrives as -1 and fails the
    // range checks below. For CB_SETCURSEL that clears the selection and returns CB_ERR.
    int index = static_cast<int>(static_cast<std::intptr_t>(wParam));
    // Changes made here are the program's, not the user's: no CBN_SELCHANGE.
    struct Programmatic {
        ComboClient* c;
        bool saved;
        // The old value is saved rather than assumed false, so a message sent while another is
        // being handled does not end the outer one's protection. The destructor restores it on
        // each return path.
        explicit Programmatic(ComboClient* combo) : c(combo), saved(combo->programmatic) { c->programmatic = true; }
        ~Programmatic() { c->programmatic = saved; }
    } programmatic(combo);

    switch (message) {
    case CB_ADDSTRING: {
        // A null text is an empty one, as WM_SETTEXT takes it.
        const char* text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        int position = count;
        // A sorted list picks the place by comparing the original bytes of the entries, while an
        // unsorted one appends at count. The caller must use the returned position for later item
        // messages, because a sorted insertion also shifts the entries behind it.
        if (r.style & CBS_SORT) {
            std::vector<std::string> texts;
            for (int i = 0; i < count; ++i)
                texts.push_back(combo->itemData(i, kItemTextRole).toByteArray().toStdString());
            position = static_cast<int>(SortedInsertPosition(texts, text));
        }
        int selected = combo->currentIndex();
        combo->insertItem(position, QString::fromLocal8Bit(text));
        // Until CB_SETITEMDATA is sent, a new entry's item data reads as 0.
        combo->setItemData(position, QVariant::fromValue<qulonglong>(0), kItemDataRole);
        combo->setItemData(position, QByteArray(text), kItemTextRole);
        // Adding a string selects nothing, unlike Qt's own combo box.
        if (selected < 0)
            combo->setCurrentIndex(-1);
        return position;
    }
    case CB_RESETCONTENT:
        combo->clear();
        return 0;
    case CB_GETCOUNT:
        return count;
    case CB_GETCURSEL:
        return combo->currentIndex() < 0 ? CB_ERR : combo->currentIndex();
    case CB_SETCURSEL:
        if (index < 0 || index >= count) {
            combo->setCurrentIndex(-1);
            return CB_ERR;
        }
        combo->setCurrentIndex(index);
        return index;
    case CB_GETITEMDATA:
        if (index < 0 || index >= count)
            return CB_ERR;
        // Item data is held as an unsigned 64-bit value, wide enough for a pointer, and converts
        // back unchanged. A stored -1 comes back as -1, which a caller cannot tell from CB_ERR.
        return static_cast<LRESULT>(combo->itemData(index, kItemDataRole).toULongLong());
    case CB_SETITEMDATA:
        if (index < 0 || index >= count)
            return CB_ERR;
        combo->setItemData(index, QVariant::fromValue<qulonglong>(static_cast<qulonglong>(lParam)), kItemDataRole);
        return 0;
    case CB_GETLBTEXTLEN:
        if (index < 0 || index >= count)
            return CB_ERR;
        return combo->itemData(index, kItemTextRole).toByteArray().size();
    case CB_GETLBTEXT: {
        if (index < 0 || index >= count || lParam == 0)
            return CB_ERR;
        QByteArray text = combo->itemData(index, kItemTextRole).toByteArray();
        // The extra byte is the terminator that QByteArray keeps behind its data. The message
        // carries no buffer size, so the caller must provide the length from CB_GETLBTEXTLEN plus
        // one: for "abc", 4 bytes are written and 3 is returned.
        std::memcpy(reinterpret_cast<char*>(lParam), text.constData(), static_cast<std::size_t>(text.size()) + 1);
        return text.size();
    }
    case CB_GETDROPPEDSTATE:
        return combo->view() != nullptr && combo->view()->isVisible() ? TRUE : FALSE;
    default:
        return 0;
    }
}

}  // namespace

namespace native {

// The tip is stored on the entry itself, so it moves with the entry when a sorted insertion shifts
// it and goes away with CB_RESETCONTENT. The result is false for a handle that is not a live combo
// box or an index outside the list.
bool SetComboItemTip(HWND comboBox, int index, const std::string& tip)
{
    WindowRecord* r = Find(comboBox);
    auto* combo = r != nullptr && r->kind == WindowKind::ComboBox ? static_cast<ComboClient*>(r->client.data()) : nullptr;
    if (combo == nullptr || index < 0 || index >= combo->count())
        return false;
    // The open list's view shows ToolTipRole over the entry, and Qt's
    // accessible item of the view describes it by AccessibleDescriptionRole.
    const QString text = FromText(tip);
    combo->setItemData(index, text, Qt::ToolTipRole);
    combo->setItemData(index, text, Qt::AccessibleDescriptionRole);
    if (index == combo->currentIndex())
        combo->ShowCurrentTip();
    return true;
}

// An empty result can mean an entry without a tip, an index outside the list or a handle that is
// no combo box.
std::string ComboItemTip(HWND comboBox, int index)
{
    WindowRecord* r = Find(comboBox);
    auto* combo = r != nullptr && r->kind == WindowKind::ComboBox ? static_cast<ComboClient*>(r->client.data()) : nullptr;
    if (combo == nullptr || index < 0 || index >= combo->count())
        return "";
    return combo->itemData(index, Qt::ToolTipRole).toString().toLocal8Bit().toStdString();
}

}  // namespace native

namespace {

QWidget* HostOf(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr ? r->host.data() : nullptr;
}

// Centres on the owner's top-level window with its frame, or on the primary screen's available
// area without an owner. For an area of 1000 by 800 at the origin, QRect's centre is (499, 399),
// so a 400 by 300 dialog moves to (299, 249). With neither area the dialog stays where it is.
void CenterOnOwner(WindowRecord& r)
{
    QWidget* w = r.host;
    QWidget* owner = HostOf(r.parent);
    QRect area;
    if (owner != nullptr)
        area = owner->window()->frameGeometry();
    else if (QScreen* screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
}

}  // namespace

namespace native {

// Builds the dialog and its controls but leaves it hidden and sends it no WM_INITDIALOG; RunModal
// or ShowModeless shows it later. The order matters: the base units are measured first because the
// font, the dialog's size and each control's geometry depend on them.
HWND CreateDialogWindow(const DialogTemplate& t, HWND owner)
{
    EnsureInitialized();
    WindowRecord& d = NewRecord(WindowKind::Dialog);
    d.id = t.id;
    d.style = t.style;
    d.exStyle = t.exStyle;
    // An owner that is no longer live is dropped here, so GetParent reports none and the dialog is
    // centred on the screen.
    d.parent = native::IsWindow(owner) ? owner : nullptr;
    d.text = t.caption != nullptr ? t.caption : "";
    d.baseUnits = MeasureBaseUnits(t.fontFace, t.pointSize);
    d.font = DialogFont(t.fontFace, t.pointSize, d.baseUnits);
    layer::MarkStartTime("dialog-font-measured");

    QWidget* ownerWidget = HostOf(d.parent);
    auto* w = new DialogWidget(d.handle, ownerWidget != nullptr ? ownerWidget->window() : nullptr);
    d.host = w;
    // A dialog's host and client are the same widget, unlike a control's. Invalidate compares the
    // two so as not to update a dialog twice.
    d.client = w;
    w->setFont(d.font);
    w->setWindowTitle(FromText(d.text));
    w->setFixedSize(DialogUnitsToPixelsX(t.cx, d.baseUnits), DialogUnitsToPixelsY(t.cy, d.baseUnits));

    for (int i = 0; i < t.controlCount && t.controls != nullptr; ++i)
        CreateControl(d, t.controls[i]);
    // The first default push button in the template wins. Without one, the record's initial IDOK
    // stays.
    for (int i = 0; i < t.controlCount && t.controls != nullptr; ++i) {
        if (t.controls[i].kind == ControlKind::DefPushButton) {
            d.defaultId = t.controls[i].id;
            break;
        }
    }
    // A drop-down list and an edit are named by the text beside them.
    for (int i = 0; i < t.controlCount && t.controls != nullptr; ++i) {
        // The label is decoded as UTF-8, while captions and control texts go through FromText in
        // the local encoding.
        const std::string label = layer::ControlLabel(t, i);
        if (!label.empty())
            Find(d.children[static_cast<std::size_t>(i)])->client->setAccessibleName(QString::fromUtf8(label.c_str()));
    }
    // Tab order is template order among the controls that take the focus.
    QWidget* previous = nullptr;
    // Each tab stop is linked to the one before it, so stops A, B and C give the calls A to B and
    // B to C. Controls that take the focus by click alone are left out of the chain.
    for (HWND child : d.children) {
        QWidget* client = Find(child)->client;
        if (client->focusPolicy() & Qt::TabFocus) {
            if (previous != nullptr)
                QWidget::setTabOrder(previous, client);
            previous = client;
        }
    }
    return d.handle;
}

void DestroyWindow(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr)
        return;
    // The handles are copied because the handlers called below may change or erase the record.
    // From here on r must not be used until it is looked up again.
    std::vector<HWND> children = r->children;
    // WM_DESTROY goes to the parent before its children, WM_NCDESTROY to
    // the children first, as on Windows.
    layer::Deliver(window, WM_DESTROY, 0, 0);
    for (HWND child : children)
        layer::Deliver(child, WM_DESTROY, 0, 0);
    for (HWND child : children) {
        layer::Deliver(child, WM_NCDESTROY, 0, 0);
        layer::WindowDestroyed(child);
        EraseRecord(child);
    }
    layer::Deliver(window, WM_NCDESTROY, 0, 0);
    layer::WindowDestroyed(window);
    // A handler may have destroyed this window already, in which case the inner call has done the
    // rest.
    r = Find(window);
    if (r == nullptr)
        return;
    // Quitting must come before the record, which holds the loop pointer, is erased. RunModal then
    // finds no record when its loop returns, and answers IDCANCEL.
    if (r->loop != nullptr)
        r->loop->quit();
    // Taken out of the record before it is erased; as a QPointer it turns null if the widget is
    // deleted meanwhile.
    QPointer<QWidget> host = r->host;
    EraseRecord(window);
    if (host != nullptr) {
        // The widget may be on the stack of the event that got here.
        host->hide();
        host->deleteLater();
    }
}

bool IsWindow(HWND window) { return window != nullptr && Find(window) != nullptr; }

// Gives the default answer for each kind of window, with 0 for a dead handle or an unhandled
// message. Handlers may destroy the window, so the branches that deliver a message return straight
// afterwards without touching the record again.
LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    WindowRecord* r = Find(window);
    if (r == nullptr)
        return 0;
    switch (message) {
    case WM_SETTEXT:
        r->text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
        ApplyText(*r);
        return TRUE;
    case WM_GETTEXT: {
        if (wParam == 0 || lParam == 0)
            return 0;
        // The given size includes the terminator: with room for 5, "Windows" is cut to "Wind" and
        // 4 is returned. The test for 0 above is needed because 0 - 1 would wrap to a huge
        // unsigned count.
        std::size_t n = std::min<std::size_t>(r->text.size(), wParam - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), r->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(r->text.size());
    case WM_PAINT:
        // Only inside a paint is there anything to draw on.
        if (r->paintEvent != nullptr) {
            // Qt allows one active painter on a widget at a time, so painting on the surface ends
            // before the native painting starts.
            EndSurfacePainting(*r);
            NativePaint(*r);
        }
        return 0;
    case WM_ERASEBKGND:
        return TRUE;
    case WM_SETICON: {
        // Any value other than ICON_BIG selects the small slot. The previous handle goes back to
        // the sender, null if the slot was empty.
        HICON& slot = wParam == ICON_BIG ? r->bigIcon : r->smallIcon;
        HICON previous = slot;
        slot = reinterpret_cast<HICON>(lParam);
        ApplyWindowIcon(*r);
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_GETICON:
        return reinterpret_cast<LRESULT>(wParam == ICON_BIG ? r->bigIcon : r->smallIcon);
    case STM_SETICON: {
        if (r->kind != WindowKind::Icon && r->kind != WindowKind::Static)
            return 0;
        // A static keeps its picture in the big icon slot, the one CreateControl fills from the
        // template, so WM_GETICON with ICON_BIG returns it too.
        HICON previous = r->bigIcon;
        r->bigIcon = reinterpret_cast<HICON>(wParam);
        if (r->client != nullptr)
            r->client->update();
        return reinterpret_cast<LRESULT>(previous);
    }
    case WM_SYSCOMMAND:
        // Windows uses the low four bits of a system command internally, so they are masked off
        // before comparing: 0xF063 still counts as SC_CLOSE (0xF060).
        if ((wParam & 0xFFF0) == SC_CLOSE)
            layer::Deliver(window, WM_CLOSE, 0, 0);
        return 0;
    case WM_CLOSE:
        if (r->kind == WindowKind::Dialog) {
            // The dialog manager turns Close into the Cancel command.
            HWND cancel = native::GetDlgItem(window, IDCANCEL);
            layer::Deliver(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        }
        return 0;
    case WM_INITDIALOG:
        return TRUE;
    case DM_GETDEFID:
        // The id goes in the low word and the marker in the high word, so IDOK gives 0x534B0001.
        // The marker lets the sender tell a real answer from a plain 0.
        return r->kind == WindowKind::Dialog ? MAKELPARAM(static_cast<WORD>(r->defaultId), DC_HASDEFID) : 0;
    case DM_SETDEFID:
        if (r->kind == WindowKind::Dialog)
            r->defaultId = static_cast<int>(wParam);
        return TRUE;
    case WM_LBUTTONUP:
        // A static with SS_NOTIFY reports a click released over it.
        if (r->kind == WindowKind::Static && (r->style & SS_NOTIFY) && r->client != nullptr &&
            r->client->rect().contains(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)) && r->parent != nullptr)
            layer::Deliver(r->parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(r->id), STN_CLICKED),
                          reinterpret_cast<LPARAM>(window));
        return 0;
    case BM_CLICK:
        if (r->kind == WindowKind::Button && r->client != nullptr && r->host->isEnabled())
            static_cast<ButtonClient*>(r->client.data())->click();
        return 0;
    case WM_SETFONT:
        // Only fonts the layer made are known; any other handle leaves the
        // font as it is.
        if (r->client != nullptr && FontFromHandle(reinterpret_cast<HFONT>(wParam), &r->font)) {
            r->client->setFont(r->font);
            if (lParam)
                r->client->update();
        }
        return 0;
    default:
        break;
    }
    // The switch above has no case inside this range of message numbers, so it takes nothing away
    // from a combo box.
    if (r->kind == WindowKind::ComboBox && message >= CB_ADDSTRING && message <= CB_GETDROPPEDSTATE)
        return ComboProc(*r, message, wParam, lParam);
    return 0;
}

// Shows the dialog and blocks in a nested event loop until EndModal or DestroyWindow quits it. The
// result is EndModal's value, -1 for a handle that was not live at the start, or IDCANCEL if the
// dialog was destroyed while it ran. The dialog is hidden afterwards, and its creator still has to
// destroy it.
INT_PTR RunModal(HWND dialog)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return -1;
    if (r->ended)
        return r->result;  // ended during its initialisation: never shown
    QWidget* w = r->host;
    // Qt ignores a change of modality on a visible window, so it is set before show.
    w->setWindowModality(Qt::ApplicationModal);
    CenterOnOwner(*r);
    w->show();
    layer::MarkStartTime("shown");
    if (!IsOffscreen())
        w->raise();
    w->activateWindow();
    // A focus chosen while the dialog was being initialised is kept; otherwise the first usable
    // tab stop gets it.
    if (QWidget* focus = w->focusWidget())
        focus->setFocus(Qt::OtherFocusReason);
    else
        FocusFirstTabStop(dialog);

    // The loop lives on this stack frame, so the record's pointer to it is cleared before
    // returning. It is also the timer's context object, so the callback is dropped if the loop is
    // gone before the timer fires.
    QEventLoop loop;
    r->loop = &loop;
    // Once the loop runs: activate and paint the dialog (activating before
    // the loop runs is lost on the offscreen platform), then hand it to
    // whatever was posted to run when it shows.
    QTimer::singleShot(0, &loop, [dialog] {
        WindowRecord* shown = Find(dialog);
        if (shown == nullptr || shown->ended)
            return;
        shown->host->activateWindow();
        QCoreApplication::processEvents();
        shown->host->repaint();
        layer::MarkStartTime("first-frame");
        layer::DialogShown(dialog);
    });
    // Showing or activating can already have led to EndModal. A quit sent before exec has no
    // effect on a QEventLoop, so starting the loop then would leave it waiting.
    if (!r->ended)
        loop.exec();
    // The old pointer may dangle after the loop, since the handlers that ran in it can erase the
    // record.
    r = Find(dialog);
    if (r == nullptr)
        return IDCANCEL;  // destroyed while it ran
    r->loop = nullptr;
    if (r->host != nullptr)
        r->host->hide();
    return r->result;
}

// Stores the result whether or not a loop is running. Called during initialisation, it makes
// RunModal return that result without showing the dialog.
void EndModal(HWND dialog, INT_PTR result)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return;
    r->ended = true;
    r->result = result;
    // Hidden at once, as Windows hides an ended dialog; destroyed later by
    // whoever created it.
    if (r->host != nullptr && r->host->isVisible())
        r->host->hide();
    if (r->loop != nullptr)
        r->loop->quit();
}

// Returns at once and leaves events to the caller's loop. Unlike RunModal it sets no modality,
// chooses no focus and does not call DialogShown.
void ShowModeless(HWND dialog)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr || r->host == nullptr)
        return;
    CenterOnOwner(*r);
    r->host->show();
    if (!IsOffscreen())
        r->host->raise();
    r->host->activateWindow();
}

void FocusFirstTabStop(HWND dialog)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return;
    for (HWND child : r->children) {
        WindowRecord* c = Find(child);
        // The test is isHidden rather than isVisible, so a control that was not hidden itself
        // qualifies even while its dialog is not on the screen. If no control qualifies, the focus
        // stays where it was.
        if (c != nullptr && (c->style & WS_TABSTOP) && c->host->isEnabled() && !c->host->isHidden()) {
            c->client->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

// When several controls share an id, the first in template order is found, so the later ones
// cannot be reached by id.
HWND GetDlgItem(HWND dialog, int id)
{
    WindowRecord* r = Find(dialog);
    if (r == nullptr)
        return nullptr;
    for (HWND child : r->children)
        if (WindowRecord* c = Find(child); c != nullptr && c->id == id)
            return child;
    return nullptr;
}

// A dialog and a dead handle both give 0, the same as a control whose id is 0.
int GetDlgCtrlID(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr && r->kind != WindowKind::Dialog ? r->id : 0;
}

HWND GetParent(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr ? r->parent : nullptr;
}

DWORD GetStyle(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr)
        return 0;
    // ShowWindow and EnableWindow change the widgets and not the record, so these two bits are
    // read from the host. The visible bit is the window's own state, set even while its dialog is
    // hidden. Qt's enabled state includes the ancestors, so a control in a disabled dialog reads
    // as disabled too.
    DWORD style = r->style & ~(WS_VISIBLE | WS_DISABLED);
    if (r->host != nullptr && !r->host->isHidden())
        style |= WS_VISIBLE;
    if (r->host != nullptr && !r->host->isEnabled())
        style |= WS_DISABLED;
    return style;
}

DWORD GetExStyle(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr ? r->exStyle : 0;
}

bool GetClientRect(HWND window, RECT* rect)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr || rect == nullptr)
        return false;
    *rect = RECT{0, 0, r->client->width(), r->client->height()};
    return true;
}

bool GetWindowRect(HWND window, RECT* rect)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr || rect == nullptr)
        return false;
    // A dialog's rectangle is in screen coordinates and includes its frame; a control's is
    // relative to its dialog. The right edge is left plus width because QRect's own right is one
    // less: left 10 and width 50 give 60, not 59.
    QRect g = r->kind == WindowKind::Dialog ? r->host->frameGeometry() : r->host->geometry();
    *rect = RECT{g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
    return true;
}

void MoveWindow(HWND window, int x, int y, int width, int height)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr)
        return;
    width = std::max(0, width);
    height = std::max(0, height);
    if (r->kind == WindowKind::Dialog) {
        // For a dialog, the position places the outer frame while the size is that of the client
        // area, since Qt's move counts the frame and setFixedSize does not.
        r->host->move(x, y);
        r->host->setFixedSize(width, height);
        return;
    }
    r->host->setGeometry(x, y, width, height);
    // The client is inset by the same rule as in CreateControl; the two must stay in step, or the
    // frame and the client would overlap or part after a move.
    int frame = FrameThickness(r->style, r->exStyle);
    r->client->setGeometry(frame, frame, std::max(0, width - 2 * frame), std::max(0, height - 2 * frame));
}

bool EnableWindow(HWND window, bool enable)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr)
        return false;
    // The result says whether the window was disabled before, as in Win32: enabling a disabled
    // window returns true.
    bool wasDisabled = !r->host->isEnabled();
    r->host->setEnabled(enable);
    return wasDisabled;
}

bool IsWindowEnabled(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr && r->host != nullptr && r->host->isEnabled();
}

// Returns whether the window was shown before, judged by its own state and not by its ancestors'.
// Commands without a case, such as SW_SHOWNORMAL, simply show it.
bool ShowWindow(HWND window, int command)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr)
        return false;
    bool wasVisible = !r->host->isHidden();
    switch (command) {
    case SW_HIDE:
        r->host->hide();
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        r->host->showMinimized();
        break;
    case SW_RESTORE:
        r->host->showNormal();
        break;
    default:
        r->host->show();
        break;
    }
    return wasVisible;
}

bool ShowScrollBar(HWND window, int bar, bool show)
{
    WindowRecord* r = Find(window);
    // The cast gives null for clients that are not scroll areas, so calls for those kinds return
    // false and leave the style alone.
    auto* area = r != nullptr ? qobject_cast<QAbstractScrollArea*>(r->client.data()) : nullptr;
    if (area == nullptr || (bar != SB_HORZ && bar != SB_VERT))
        return false;
    const Qt::ScrollBarPolicy policy = show ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    const DWORD bit = bar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (bar == SB_VERT)
        area->setVerticalScrollBarPolicy(policy);
    else
        area->setHorizontalScrollBarPolicy(policy);
    // The style bit follows the scroll bar's policy so that GetStyle reports the current bars.
    r->style = show ? r->style | bit : r->style & ~bit;
    return true;
}

// True while the window and all its ancestors are shown, which is stricter than the WS_VISIBLE bit
// from GetStyle.
bool IsWindowVisible(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr && r->host != nullptr && r->host->isVisible();
}

bool IsIconic(HWND window)
{
    WindowRecord* r = Find(window);
    return r != nullptr && r->kind == WindowKind::Dialog && r->host != nullptr && r->host->isMinimized();
}

HWND GetFocus()
{
    // The focus may sit on a widget inside a control (a scroll area's
    // viewport): the control is the first ancestor with a handle.
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget())
        if (HWND handle = HandleOfWidget(w))
            return handle;
    return nullptr;
}

HWND SetFocus(HWND window)
{
    // Read before the focus moves, so the caller can restore it later. A dead handle changes
    // nothing and still returns the current focus.
    HWND previous = GetFocus();
    WindowRecord* r = Find(window);
    if (r != nullptr && r->client != nullptr)
        r->client->setFocus(Qt::OtherFocusReason);
    return previous;
}

// Schedules a repaint for a later turn of the event loop. A control's host is included because it
// paints the frame around the client.
void Invalidate(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr)
        return;
    if (r->client != nullptr)
        r->client->update();
    if (r->host != nullptr && r->host != r->client)
        r->host->update();
}

// Paints the client before returning, whether or not it was invalidated, and leaves a control's
// frame alone.
void UpdateWindow(HWND window)
{
    WindowRecord* r = Find(window);
    if (r != nullptr && r->client != nullptr)
        r->client->repaint();
}

// Sent as a message so that the window's own procedure sees it before the default one. TRUE asks
// for a redraw with the new font.
void SetFont(HWND window, HFONT font) { layer::Deliver(window, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE); }

}  // namespace native
