// Starting and running Qt for the layer: the application object with the
// classic window look, the event loop and message boxes.
#include <QApplication>
#include <QMessageBox>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "ui/native.h"
#include "ui/qt/accessibility.h"
#include "ui/qt/classic_style.h"
#include "ui/qt/message_box.h"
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
    app.setStyle(new qtbackend::ClassicStyle);
    qtbackend::WatchAltKey();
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
// pass size hints on; that is no news to anyone reading the output.
QtMessageHandler& PreviousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

// While the application object is made, the platform plugin's notes wait:
// when it cannot reach the display Qt aborts after a page of plugin lore
// (a core dump), and the user gets one line of ours instead.
struct StartNotes {
    bool starting = false;
    std::vector<std::pair<QtMsgType, std::string>> held;
};

StartNotes& Notes()
{
    static StartNotes notes;
    return notes;
}

// The display Qt was told to use, as the user set it: "DISPLAY=:999".
std::string DisplayName()
{
    std::string names;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0')
            names += (names.empty() ? "" : ", ") + std::string(name) + "=" + value;
    }
    return names;
}

void FilterPlatformNotes(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (Notes().starting) {
        if (type == QtFatalMsg) {
            const char* program = program_invocation_short_name;
            std::fprintf(stderr,
                         "%s: no display to show the window on (could not reach %s)\n"
                         "  to write the window as a picture instead: %s --screenshot FILE.png ...\n",
                         program, DisplayName().c_str(), program);
            std::fflush(nullptr);
            std::_Exit(1);
        }
        Notes().held.emplace_back(type, message.toStdString());
        return;
    }
    if (PreviousHandler() != nullptr)
        PreviousHandler()(type, context, message);
}

// The notes held while the application object was made, now that it was.
void ReleaseStartNotes()
{
    Notes().starting = false;
    std::vector<std::pair<QtMsgType, std::string>> held = std::move(Notes().held);
    for (const auto& [type, text] : held)
        FilterPlatformNotes(type, QMessageLogContext(), QString::fromStdString(text));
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
    Notes().starting = true;
    a.app = new QApplication(a.argc, a.argv);
    ReleaseStartNotes();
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
    qtbackend::WindowRecord* ownerRecord = qtbackend::Find(owner);
    QWidget* parent = ownerRecord != nullptr && ownerRecord->host != nullptr ? ownerRecord->host->window() : nullptr;
    std::unique_ptr<qtbackend::ProgramMessageBox> box = qtbackend::MakeProgramMessageBox(parent, text, caption, type);
    switch (box->exec()) {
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
