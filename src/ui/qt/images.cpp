// Window images: grabbing a window's pixels as COLORREF values, framing a
// dialog with its caption for a screenshot, and writing PNG files.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>

#include "ui/native.h"
#include "ui/qt/painting.h"
#include "ui/qt/window_record.h"

using namespace qtbackend;

namespace {

WindowImage FromQImage(const QImage& source)
{
    QImage image = source.convertToFormat(QImage::Format_RGB32);
    WindowImage out;
    out.width = image.width();
    out.height = image.height();
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height);
    for (int y = 0; y < out.height; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<std::size_t>(y) * out.width + x] =
                RGB(static_cast<BYTE>(qRed(line[x])), static_cast<BYTE>(qGreen(line[x])), static_cast<BYTE>(qBlue(line[x])));
    }
    return out;
}

QImage ToQImage(const WindowImage& image)
{
    QImage out(image.width, image.height, QImage::Format_RGB32);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            COLORREF c = image.At(x, y);
            out.setPixel(x, y, qRgb(GetRValue(c), GetGValue(c), GetBValue(c)));
        }
    return out;
}

QImage Grab(QWidget* widget)
{
    // Grabbing paints the widget and its children into an image, shown or
    // not, through the same paint handlers the screen gets.
    QPixmap pixmap = widget->grab();
    QImage image = pixmap.toImage();
    if (pixmap.devicePixelRatio() != 1.0)
        image = image.scaled(widget->size());
    return image;
}

// The classic dialog frame: a border, a caption bar with the small icon,
// the caption and a close box, then the client area.
QImage Framed(const WindowRecord& r, const QImage& client)
{
    const int border = 4;
    const int caption = 22;
    QImage framed(client.width() + 2 * border, client.height() + 2 * border + caption, QImage::Format_RGB32);
    framed.fill(FaceColor());
    QPainter p(&framed);
    p.setPen(QColor(100, 100, 100));
    p.drawRect(0, 0, framed.width() - 1, framed.height() - 1);
    QRect bar(border, border, client.width(), caption - 1);
    QLinearGradient gradient(bar.topLeft(), bar.topRight());
    gradient.setColorAt(0, QColor(10, 36, 106));
    gradient.setColorAt(1, QColor(166, 202, 240));
    p.fillRect(bar, gradient);
    int textLeft = bar.left() + 4;
    if (HICON icon = r.smallIcon != nullptr ? r.smallIcon : r.bigIcon) {
        QPixmap small = IconPixmap(icon).scaled(16, 16, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        p.drawPixmap(textLeft, bar.top() + (bar.height() - 16) / 2, small);
        textLeft += 20;
    }
    QFont font = MakeFont("Liberation Sans", 12);
    font.setBold(true);
    p.setFont(font);
    p.setPen(Qt::white);
    QRect closeBox(bar.right() - 18, bar.top() + 3, 16, 14);
    p.drawText(QRect(textLeft, bar.top(), closeBox.left() - textLeft - 4, bar.height()),
               Qt::AlignVCenter | Qt::AlignLeft, QString::fromLocal8Bit(r.text.c_str()));
    p.fillRect(closeBox, FaceColor());
    p.setPen(QColor(105, 105, 105));
    p.drawRect(closeBox.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::black, 1.5));
    p.drawLine(closeBox.left() + 4, closeBox.top() + 3, closeBox.right() - 4, closeBox.bottom() - 3);
    p.drawLine(closeBox.right() - 4, closeBox.top() + 3, closeBox.left() + 4, closeBox.bottom() - 3);
    p.drawImage(border, border + caption, client);
    return framed;
}

}  // namespace

namespace native {

WindowImage GrabWindow(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr)
        return WindowImage{};
    return FromQImage(Grab(r->client));
}

WindowImage GrabWindowWithFrame(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr)
        return WindowImage{};
    if (r->kind != WindowKind::Dialog)
        return FromQImage(Grab(r->host));
    return FromQImage(Framed(*r, Grab(r->client)));
}

bool SavePng(const WindowImage& image, const std::string& path)
{
    return ToQImage(image).save(QString::fromLocal8Bit(path.c_str()), "PNG");
}

}  // namespace native
