// The yardstick for the window's start: a bare Qt widget of the main
// dialog's client size with a label, a drop-down list and an edit, nothing
// of ours linked in. With a file name it starts on whatever platform plugin
// it is given (offscreen, or xcb on a display), waits for the window's
// first paint, renders it into an image the way the window's screenshot
// does, writes that as a PNG with Qt's own writer and exits. Without one it
// exits after its first paint (for xcb, where the window's screenshot does
// not apply).
//
//   bare_qt_window [FILE.png]
//
// With SLICEWATCHER_START_TIMES set it writes the same "start-time: LABEL
// MICROSECONDS" lines to stderr as the window, so the benchmark reads both
// the same way.
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <cstdio>
#include <cstdlib>

namespace {

void Mark(const char* label)
{
    if (std::getenv("SLICEWATCHER_START_TIMES") == nullptr)
        return;
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    std::fprintf(stderr, "start-time: %s %lld\n", label,
                 static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(now).count()));
}

// Stamps the end of its first paint, then runs what is to follow it.
class Window : public QWidget {
public:
    std::function<void()> afterFirstPaint;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        QWidget::paintEvent(event);
        if (painted_)
            return;
        painted_ = true;
        QTimer::singleShot(0, [this] {
            Mark("first-frame");
            afterFirstPaint();
        });
    }

private:
    bool painted_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    Mark("main");
    const char* png = argc > 1 ? argv[1] : nullptr;
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    Mark("application");

    // The main dialog's client area at 96 dpi.
    Window window;
    window.resize(486, 462);
    auto* label = new QLabel(QStringLiteral("Partitions of the drive:"), &window);
    label->setGeometry(10, 10, 200, 16);
    auto* combo = new QComboBox(&window);
    combo->addItem(QStringLiteral("Physical Disk 0"));
    combo->setGeometry(10, 30, 200, 22);
    auto* edit = new QLineEdit(QStringLiteral("Partition 1"), &window);
    edit->setGeometry(10, 60, 466, 22);
    window.show();
    Mark("shown");

    bool saved = true;
    window.afterFirstPaint = [&] {
        if (png != nullptr) {
            QImage image(window.size(), QImage::Format_RGB32);
            image.fill(Qt::black);
            QPainter painter(&image);
            window.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
            painter.end();
            Mark("grabbed");
            saved = image.save(QString::fromLocal8Bit(png), "PNG");
            Mark("png-written");
        }
        QApplication::quit();
    };
    app.exec();
    if (!saved) {
        std::fprintf(stderr, "bare_qt_window: could not write %s\n", png);
        return 1;
    }
    return 0;
}
