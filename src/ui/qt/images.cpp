// Window images: grabbing a window's pixels as COLORREF values, framing a
// dialog with its caption for a screenshot, and writing files.
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QWidget>
#include <cstdio>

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

// The widget and its children painted into an image at the window's device
// pixel ratio (2 under QT_SCALE_FACTOR=2), through the same paint handlers
// the screen gets, shown or not. The painter is scaled by hand: a grab, and
// the offscreen platform's own backing store, paint device pixels as if they
// were logical ones, which put the window at half size in a quarter of the
// picture.
QImage Grab(QWidget* widget, qreal ratio)
{
    QImage image(widget->size() * ratio, QImage::Format_RGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(ratio, ratio);
    widget->render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    painter.end();
    return image;
}

// The classic dialog frame: a border, a caption bar with the small icon,
// the caption and a close box, then the client area.
QImage Framed(const WindowRecord& r, QWidget* widget, qreal ratio)
{
    const int border = 4;
    const int caption = 22;
    const QSize size = widget->size();
    QImage framed(QSize(size.width() + 2 * border, size.height() + 2 * border + caption) * ratio,
                  QImage::Format_RGB32);
    framed.fill(FaceColor());
    QPainter p(&framed);
    p.scale(ratio, ratio);
    const QImage client = Grab(widget, ratio);
    p.setPen(QColor(100, 100, 100));
    p.drawRect(0, 0, size.width() + 2 * border - 1, size.height() + 2 * border + caption - 1);
    QRect bar(border, border, size.width(), caption - 1);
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
    p.drawImage(QRect(QPoint(border, border + caption), size), client);
    return framed;
}

}  // namespace

namespace native {

WindowImage GrabWindow(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->client == nullptr)
        return WindowImage{};
    return FromQImage(Grab(r->client, r->client->devicePixelRatioF()));
}

WindowImage GrabWindowWithFrame(HWND window)
{
    WindowRecord* r = Find(window);
    if (r == nullptr || r->host == nullptr)
        return WindowImage{};
    if (r->kind != WindowKind::Dialog)
        return FromQImage(Grab(r->host, r->host->devicePixelRatioF()));
    return FromQImage(Framed(*r, r->client, r->client->devicePixelRatioF()));
}

bool WriteWholeFile(const std::string& path, const std::string& bytes)
{
    // The path's bytes as they are: a Linux file name need not be text.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fclose(file) == 0 && written;
}

}  // namespace native
