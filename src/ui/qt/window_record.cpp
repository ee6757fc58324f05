// The registry of window handles and the pieces of painting every window
// kind shares.
#include "ui/qt/window_record.h"

#include <QPainter>
#include <QPaintEvent>
#include <memory>
#include <unordered_map>

#include "ui/native.h"
#include "ui/qt/painting.h"

namespace qtbackend {

namespace {

std::unordered_map<HWND, std::unique_ptr<WindowRecord>>& Records()
{
    static std::unordered_map<HWND, std::unique_ptr<WindowRecord>> map;
    return map;
}

// Handles count up and are never reused, so a stale handle finds nothing.
std::uintptr_t& NextHandle()
{
    static std::uintptr_t next = 0x10000;
    return next;
}

}  // namespace

WindowRecord* Find(HWND window)
{
    auto it = Records().find(window);
    return it == Records().end() ? nullptr : it->second.get();
}

WindowRecord& NewRecord(WindowKind kind)
{
    auto record = std::make_unique<WindowRecord>();
    record->handle = reinterpret_cast<HWND>(NextHandle());
    NextHandle() += 4;
    record->kind = kind;
    WindowRecord& ref = *record;
    Records()[ref.handle] = std::move(record);
    return ref;
}

void EraseRecord(HWND window) { Records().erase(window); }

HWND HandleOfWidget(const QWidget* widget)
{
    if (widget == nullptr)
        return nullptr;
    for (const auto& [handle, record] : Records())
        if (record->client == widget || record->host == widget)
            return handle;
    return nullptr;
}

int FrameThickness(DWORD style, DWORD exStyle)
{
    int thickness = 0;
    if (exStyle & WS_EX_DLGMODALFRAME)
        thickness += 3;
    else if (style & WS_BORDER)
        thickness += 1;
    if (exStyle & WS_EX_CLIENTEDGE)
        thickness += 2;
    if (exStyle & WS_EX_STATICEDGE)
        thickness += 1;
    return thickness;
}

QColor FaceColor() { return QColor(240, 240, 240); }

void PaintThroughMessages(HWND window, QPaintEvent* event)
{
    WindowRecord* record = Find(window);
    if (record == nullptr)
        return;
    QPaintEvent* outer = record->paintEvent;
    record->paintEvent = event;
    layer::Deliver(window, WM_PAINT, 0, 0);
    // The handler may have destroyed the window.
    if (WindowRecord* after = Find(window)) {
        EndSurfacePainting(*after);
        after->paintEvent = outer;
    }
}

namespace {

// A static's text as Windows shows it: without SS_NOPREFIX a single '&'
// marks a mnemonic (hidden until the keyboard is used) and "&&" is an '&'.
QString StaticDisplayText(const WindowRecord& record)
{
    QString text = QString::fromLocal8Bit(record.text.c_str());
    if (record.style & SS_NOPREFIX)
        return text;
    QString shown;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            shown += text[i];
        } else if (text[i] != '&') {
            shown += text[i];
        }
    }
    return shown;
}

}  // namespace

void NativePaint(WindowRecord& record)
{
    if (record.client == nullptr || record.kind == WindowKind::Dialog)
        return;  // a dialog's background is filled before it paints
    QPainter painter(record.client);
    if (record.kind == WindowKind::Icon) {
        QPixmap pixmap = IconPixmap(record.bigIcon);
        if (!pixmap.isNull())
            painter.drawPixmap(0, 0, pixmap);
        return;
    }
    painter.setFont(record.font);
    painter.setPen(Qt::black);
    // A static one line high keeps its text on that line: Liberation Sans
    // runs a little wider than the Windows dialog face, and breaking a
    // label that just fitted there would hide its last word here.
    bool oneLine = record.client->height() < 2 * TextHeight(record.font);
    DWORD type = record.style & SS_TYPEMASK;
    int flags = Qt::AlignTop;
    const int wrap = oneLine ? 0 : Qt::TextWordWrap;
    if (type == SS_CENTER)
        flags |= Qt::AlignHCenter | wrap;
    else if (type == SS_RIGHT)
        flags |= Qt::AlignRight | wrap;
    else if (type == SS_LEFTNOWORDWRAP)
        flags |= Qt::AlignLeft;
    else
        flags |= Qt::AlignLeft | wrap;
    painter.drawText(record.client->rect(), flags, StaticDisplayText(record));
}

}  // namespace qtbackend
