// Starting and running Qt for the layer: the application object with the
// classic window look, the event loop and message boxes.
#include <QApplication>
#include <QMessageBox>
#include <QProxyStyle>
#include <QStyleFactory>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "ui/native.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/painting.h"
#include "ui/qt/window_record.h"

namespace {

// Held while another thread posts to the application object, and while it
// is deleted: a post never meets an object half gone. Never destroyed, as
// a thread may post while the program ends.
std::mutex& PostsLock()
{
    static std::mutex* lock = new std::mutex;
    return *lock;
}

// Windows hides mnemonic underlines until the keyboard is used; Fusion
// would show them always. A drop-down list opens below its box with the
// height its template gives (Fusion's popup grows to every entry).
class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == QStyle::SH_UnderlineShortcut || hint == QStyle::SH_ComboBox_Popup)
            return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Deleted only by Shutdown: destroying Qt from the exit handlers, after the
// platform plugin's own statics are gone, crashes.
struct Application {
    int argc = 0;
    char** argv = nullptr;
    QApplication* app = nullptr;
};

Application& TheApplication()
{
    static Application application;
    return application;
}

void SetUpLook(QApplication& app)
{
    app.setQuitOnLastWindowClosed(false);
    app.setStyle(new ClassicStyle);
    QPalette palette = app.style()->standardPalette();
    palette.setColor(QPalette::Window, qtbackend::FaceColor());
    palette.setColor(QPalette::Button, qtbackend::FaceColor());
    palette.setColor(QPalette::WindowText, Qt::black);
    palette.setColor(QPalette::ButtonText, Qt::black);
    palette.setColor(QPalette::Base, Qt::white);
    palette.setColor(QPalette::Text, Qt::black);
    app.setPalette(palette);
    app.setFont(qtbackend::MakeFont("Liberation Sans", 11));
}

// The offscreen platform says on every fixed-size window that it cannot
// pass size hints on; that is no news to anyone reading the output. Nor,
// when nothing is drawn on a display, is Qt's note that XDG_RUNTIME_DIR is
// unset (as under su -, ssh without logind, containers, CI): a picture
// written offscreen needs no runtime directory, and the note is the only
// line of output a user would see besides the result.
QtMessageHandler& PreviousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// The platform asked for, before QApplication knows its own.
bool IsOffscreenPlatform()
{
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    return platform != nullptr && (std::strcmp(platform, "offscreen") == 0 || std::strcmp(platform, "minimal") == 0);
}

void FilterPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (type == QtWarningMsg && IsOffscreenPlatform() &&
        message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set, defaulting to '")))
        return;
    if (PreviousHandler() != nullptr)
        PreviousHandler()(type, context, message);
}

}  // namespace

namespace native {

bool HaveDisplay()
{
    auto set = [](const char* name) {
        const char* value = std::getenv(name);
        return value != nullptr && *value != '\0';
    };
    return set("QT_QPA_PLATFORM") || set("DISPLAY") || set("WAYLAND_DISPLAY");
}

const char* ProgramName() { return program_invocation_short_name; }

// A Linux executable holds no resources: the registered ones serve.
HICON LoadModuleIcon(int) { return nullptr; }
bool LoadModuleString(int, std::string* out)
{
    if (out != nullptr)
        out->clear();
    return false;
}

void UseOffscreenWindows() { setenv("QT_QPA_PLATFORM", "offscreen", 1); }

// Qt's widgets need nothing started beforehand.
void InitCommonControls() {}

// The dialog shows its system menu as its context menu, from the layer's
// items (layer::SystemMenuItems): nothing to add to.
bool AppendSystemMenuItem(HWND, const MenuItem&) { return true; }
void CheckSystemMenuItem(HWND, UINT, bool) {}
void RevertSystemMenu(HWND) {}

// An icon handle is the address of its image, which lives for the run.
HICON IconHandle(const IconImage* image) { return reinterpret_cast<HICON>(const_cast<IconImage*>(image)); }

bool Initialize(int argc, char** argv)
{
    if (QApplication::instance() != nullptr)
        return true;
    // Without a display Qt would abort; say so and let the caller decide.
    if (!HaveDisplay()) {
        std::fprintf(stderr, "%s: no display (set DISPLAY, or QT_QPA_PLATFORM=offscreen)\n",
                     program_invocation_short_name);
        return false;
    }
    Application& a = TheApplication();
    a.argc = argc;
    a.argv = argv;
    PreviousHandler() = qInstallMessageHandler(FilterPlatformNotes);
    a.app = new QApplication(a.argc, a.argv);
    layer::MarkStartTime("application");
    SetUpLook(*a.app);
    layer::MarkStartTime("look");
    qtbackend::InstallAccessibility();
    layer::MarkStartTime("accessibility");
    return true;
}

void EnsureInitialized()
{
    if (QApplication::instance() != nullptr)
        return;
    static char name[] = "slicewatcher";
    static char* argv[] = {name, nullptr};
    if (!Initialize(1, argv))
        std::abort();
}

void Shutdown()
{
    Application& a = TheApplication();
    if (a.app == nullptr)
        return;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::lock_guard<std::mutex> held(PostsLock());
    delete a.app;
    a.app = nullptr;
}

void PrepareThreadPosts() {}

void PostToWindowThread(std::function<void()> fn)
{
    std::lock_guard<std::mutex> held(PostsLock());
    // Queued to the application object, which lives on the window thread:
    // any event loop that runs there delivers it.
    if (QCoreApplication* app = TheApplication().app)
        QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool IsOffscreen()
{
    QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("offscreen") || platform == QLatin1String("minimal");
}

void ProcessPendingEvents()
{
    // Twice: what the first round handles may post more (deferred deletes,
    // repaints).
    for (int i = 0; i < 2; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

int ShowMessageBox(HWND owner, const char* text, const char* caption, UINT type)
{
    EnsureInitialized();
    UINT buttons = type & MB_TYPEMASK;
    int first = buttons == MB_YESNO ? IDYES : IDOK;
    // Offscreen nobody could answer: the box is told on stderr and takes
    // its first button, so that a run without a screen never hangs.
    if (IsOffscreen()) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return first;
    }
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    switch (type & MB_ICONMASK) {
    case MB_ICONERROR:
        icon = QMessageBox::Critical;
        break;
    case MB_ICONQUESTION:
        icon = QMessageBox::Question;
        break;
    case MB_ICONWARNING:
        icon = QMessageBox::Warning;
        break;
    case MB_ICONINFORMATION:
        icon = QMessageBox::Information;
        break;
    default:
        break;
    }
    QMessageBox::StandardButtons standard = QMessageBox::Ok;
    if (buttons == MB_OKCANCEL)
        standard = QMessageBox::Ok | QMessageBox::Cancel;
    else if (buttons == MB_YESNO)
        standard = QMessageBox::Yes | QMessageBox::No;
    qtbackend::WindowRecord* ownerRecord = qtbackend::Find(owner);
    QWidget* parent = ownerRecord != nullptr && ownerRecord->host != nullptr ? ownerRecord->host->window() : nullptr;
    QMessageBox box(icon, QString::fromLocal8Bit(caption), QString::fromLocal8Bit(text), standard, parent);
    switch (box.exec()) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Ok:
        return IDOK;
    default:
        // Closed without a button: Cancel where there is one.
        return buttons == MB_OK ? IDOK : buttons == MB_OKCANCEL ? IDCANCEL : IDNO;
    }
}

}  // namespace native
