// Paint contexts over Qt painters: FillRect, TextOut, fonts, icons, and the
// measuring of dialog base units.
#include "ui/qt/painting.h"

#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "ui/dialog_units.h"
#include "ui/native.h"
#include "ui/qt/window_record.h"

namespace qtbackend {

// A paint context. While its window paints it draws on the window's client
// widget, the painter begun only when something is drawn (so the window's
// default painting can run first); otherwise it draws nowhere.
struct PaintSurface {
    HWND window = nullptr;
    QPointer<QWidget> widget;
    std::unique_ptr<QPainter> painter;
    QFont font;

    QPainter* Painter()
    {
        if (widget == nullptr)
            return nullptr;
        if (!painter) {
            painter = std::make_unique<QPainter>(widget.data());
            painter->setFont(font);
        }
        return painter.get();
    }
};

namespace {

struct FontObject {
    QFont font;
};

std::set<PaintSurface*>& Surfaces()
{
    static std::set<PaintSurface*> set;
    return set;
}

std::set<FontObject*>& Fonts()
{
    static std::set<FontObject*> set;
    return set;
}

PaintSurface* SurfaceOf(HDC dc)
{
    auto* surface = reinterpret_cast<PaintSurface*>(dc);
    return Surfaces().count(surface) ? surface : nullptr;
}

FontObject* FontOf(HFONT font)
{
    auto* object = reinterpret_cast<FontObject*>(font);
    return Fonts().count(object) ? object : nullptr;
}

}  // namespace

QColor ToQColor(COLORREF color) { return QColor(GetRValue(color), GetGValue(color), GetBValue(color)); }

QFont MakeFont(const std::string& face, int pixelHeight)
{
    QFont font(QString::fromStdString(face));
    font.setPixelSize(pixelHeight > 0 ? pixelHeight : 1);
    font.setStyleHint(QFont::SansSerif);
    font.setKerning(false);
    // Set, not left to inherit: a painter takes what a font leaves unset
    // from its widget's font, and a dialog's font is narrowed.
    font.setStretch(QFont::Unstretched);
    return font;
}

QFont DialogFont(const char* face, int pointSize, const DialogBaseUnits& base)
{
    QFont font = MakeFont(ResolveFontFace(face), PointsToPixels(pointSize));
    double extent = QFontMetricsF(font).horizontalAdvance(QString::fromLatin1(kDialogUnitLetters));
    int stretch = StretchToBaseUnit(extent, base.x);
    if (stretch != 100)
        font.setStretch(stretch);
    return font;
}

int TextAscent(const QFont& font) { return static_cast<int>(std::ceil(QFontMetricsF(font).ascent())); }

int TextHeight(const QFont& font)
{
    QFontMetricsF metrics(font);
    return static_cast<int>(std::ceil(metrics.ascent()) + std::ceil(metrics.descent()));
}

QPixmap IconPixmap(HICON icon)
{
    const IconImage* image = layer::IconImageOf(icon);
    if (image == nullptr || image->width <= 0 || image->height <= 0 || image->pixels == nullptr)
        return QPixmap();
    // The cache holds images, not pixmaps: a pixmap belongs to the
    // QApplication that Shutdown deletes, and this static outlives it.
    static std::map<const IconImage*, QImage> cache;
    auto it = cache.find(image);
    if (it != cache.end())
        return QPixmap::fromImage(it->second);
    QImage pixels(image->width, image->height, QImage::Format_ARGB32);
    for (int y = 0; y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x) {
            std::size_t i = static_cast<std::size_t>(y) * image->width + x;
            std::uint8_t index = image->pixels[i];
            COLORREF c = (image->palette != nullptr && index < image->paletteSize) ? image->palette[index] : 0;
            bool transparent = image->mask != nullptr && image->mask[i] != 0;
            pixels.setPixel(x, y, transparent ? qRgba(0, 0, 0, 0) : qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    }
    cache[image] = pixels;
    return QPixmap::fromImage(pixels);
}

bool FontFromHandle(HFONT font, QFont* out)
{
    FontObject* object = FontOf(font);
    if (object == nullptr)
        return false;
    *out = object->font;
    return true;
}

void EndSurfacePainting(WindowRecord& record)
{
    if (record.surface != nullptr && record.surface->painter)
        record.surface->painter.reset();
}

}  // namespace qtbackend

using qtbackend::FontOf;
using qtbackend::PaintSurface;
using qtbackend::SurfaceOf;

namespace {

// The painter to draw a rectangle with, or null when there is nothing to
// draw: no paint context, an empty rectangle, or a surface drawing nowhere.
QPainter* PainterForRect(PaintSurface* surface, const RECT& rect)
{
    if (surface == nullptr || rect.right <= rect.left || rect.bottom <= rect.top)
        return nullptr;
    return surface->Painter();
}

}  // namespace

namespace native {

HDC BeginPaint(HWND window)
{
    auto* surface = new PaintSurface;
    surface->window = window;
    qtbackend::Surfaces().insert(surface);
    if (qtbackend::WindowRecord* record = qtbackend::Find(window)) {
        surface->font = record->font;
        // Only a paint under way has somewhere to draw; a WM_PAINT sent by
        // hand finds nothing to repaint.
        if (record->paintEvent != nullptr && record->surface == nullptr) {
            surface->widget = record->client;
            record->surface = surface;
        }
    }
    return reinterpret_cast<HDC>(surface);
}

void EndPaint(HWND window, HDC dc)
{
    PaintSurface* surface = SurfaceOf(dc);
    if (surface == nullptr)
        return;
    if (qtbackend::WindowRecord* record = qtbackend::Find(window); record != nullptr && record->surface == surface)
        record->surface = nullptr;
    qtbackend::Surfaces().erase(surface);
    delete surface;
}

void FillRect(HDC dc, const RECT& rect, COLORREF color)
{
    PaintSurface* surface = SurfaceOf(dc);
    QPainter* p = PainterForRect(surface, rect);
    if (p == nullptr)
        return;
    // Clipped to the client area in 64 bits, as a rectangle may span the
    // whole int range and a QRect holds its width in an int.
    QRect area = surface->widget->rect();
    std::int64_t left = std::max<std::int64_t>(rect.left, area.left());
    std::int64_t top = std::max<std::int64_t>(rect.top, area.top());
    std::int64_t right = std::min<std::int64_t>(rect.right, static_cast<std::int64_t>(area.left()) + area.width());
    std::int64_t bottom = std::min<std::int64_t>(rect.bottom, static_cast<std::int64_t>(area.top()) + area.height());
    if (right <= left || bottom <= top)
        return;
    p->fillRect(QRect(static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                      static_cast<int>(bottom - top)),
                qtbackend::ToQColor(color));
}

bool TextOut(HDC dc, int x, int y, const char* text, int count)
{
    PaintSurface* surface = SurfaceOf(dc);
    if (surface == nullptr)
        return false;
    QPainter* p = surface->Painter();
    if (p == nullptr)
        return true;
    QString s = QString::fromLocal8Bit(text, count);
    QFontMetrics metrics(surface->font);
    p->fillRect(QRect(x, y, metrics.horizontalAdvance(s), qtbackend::TextHeight(surface->font)), Qt::white);
    p->setPen(Qt::black);
    p->drawText(QPoint(x, y + qtbackend::TextAscent(surface->font)), s);
    return true;
}

bool ExtTextOut(HDC dc, int x, int y, UINT options, const RECT* rect, const char* text, int count)
{
    PaintSurface* surface = SurfaceOf(dc);
    if (surface == nullptr)
        return false;
    QPainter* p = surface->Painter();
    if ((options & ETO_CLIPPED) == 0 || rect == nullptr || p == nullptr)
        return TextOut(dc, x, y, text, count);
    if (rect->right <= rect->left || rect->bottom <= rect->top)
        return true;  // nothing of the text is inside
    p->save();
    p->setClipRect(QRect(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top),
                   Qt::IntersectClip);
    const bool drawn = TextOut(dc, x, y, text, count);
    p->restore();
    return drawn;
}

HFONT SelectFont(HDC dc, HFONT font)
{
    PaintSurface* surface = SurfaceOf(dc);
    if (surface == nullptr)
        return nullptr;
    if (qtbackend::FontObject* object = FontOf(font)) {
        surface->font = object->font;
        if (surface->painter)
            surface->painter->setFont(surface->font);
    }
    return nullptr;
}

void DrawFocusRect(HDC dc, const RECT& rect)
{
    QPainter* p = PainterForRect(SurfaceOf(dc), rect);
    if (p == nullptr)
        return;
    // Windows inverts the outline through a pattern brush of every other
    // pixel aligned with the client area (rows 0x55, 0xAA): the pixels
    // whose x + y is odd.
    QList<QPoint> dots;
    auto dot = [&dots](int x, int y) {
        if (((x + y) & 1) != 0)
            dots.append(QPoint(x, y));
    };
    const int right = rect.right - 1, bottom = rect.bottom - 1;
    for (int x = rect.left; x <= right; ++x) {
        dot(x, rect.top);
        if (bottom != rect.top)
            dot(x, bottom);
    }
    for (int y = rect.top + 1; y < bottom; ++y) {
        dot(rect.left, y);
        if (right != rect.left)
            dot(right, y);
    }
    p->save();
    p->setRenderHint(QPainter::Antialiasing, false);
    p->setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    // One logical pixel each, so that a scaled window gets whole dots.
    for (const QPoint& d : dots)
        p->fillRect(QRect(d, QSize(1, 1)), Qt::white);
    p->restore();
}

bool DrawIcon(HDC dc, int x, int y, HICON icon)
{
    PaintSurface* surface = SurfaceOf(dc);
    QPixmap pixmap = qtbackend::IconPixmap(icon);
    if (surface == nullptr || pixmap.isNull())
        return false;
    if (QPainter* p = surface->Painter())
        p->drawPixmap(x, y, pixmap);
    return true;
}

SIZE GetTextExtent(HDC dc, const std::string& text)
{
    PaintSurface* surface = SurfaceOf(dc);
    if (surface == nullptr)
        return SIZE{0, 0};
    QFontMetrics metrics(surface->font);
    return SIZE{metrics.horizontalAdvance(QString::fromLocal8Bit(text.c_str())), qtbackend::TextHeight(surface->font)};
}

// Qt scales what a widget paints by the screen's device pixel ratio itself.
int WindowDpi(HWND) { return 96; }

HFONT CreateFont(int pixelHeight, const char* face)
{
    EnsureInitialized();
    auto* object = new qtbackend::FontObject{qtbackend::MakeFont(ResolveFontFace(face), pixelHeight)};
    qtbackend::Fonts().insert(object);
    return reinterpret_cast<HFONT>(object);
}

void DeleteFont(HFONT font)
{
    if (qtbackend::FontObject* object = FontOf(font)) {
        qtbackend::Fonts().erase(object);
        delete object;
    }
}

DialogBaseUnits MeasureBaseUnits(const char* face, int pointSize)
{
    EnsureInitialized();
    QFont font = qtbackend::MakeFont(ResolveFontFace(face), PointsToPixels(pointSize));
    QFontMetrics metrics(font);
    return DialogBaseUnits{AverageLetterWidth(metrics.horizontalAdvance(QString::fromLatin1(kDialogUnitLetters))),
                           qtbackend::TextHeight(font)};
}

}  // namespace native
