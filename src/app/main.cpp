// slicewatcher: the window.
//
//   slicewatcher [--screenshot FILE.png] [--no-udisks] [--gpt] [--contents] [--sector-size N] [--demo | PATH...]
//
// Without arguments the drives are the machine's whole disks. Exit status:
// 0 normally, 1 when the window could not be shown, or the screenshot not
// written or showing no drive that was read, 2 for a usage error.

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/command_line.h"
#include "app/program_messages.h"
#include "app/slicewatcher_app.h"
#include "app/slicewatcher_dlg.h"
#include "base/format_text.h"
#include "disk/drive_map.h"
#include "disk/udisks_open.h"
#include "drive/drive_report.h"
#include "drive/drive_selection.h"
#include "ui/dialog.h"
#include "ui/start_times.h"
#include "ui/win_app.h"
#include "ui/window_tools.h"
#ifdef _WIN32
#include "base/utf16_text.h"
#endif

// The one application object, constructed before main runs.
CSlicewatcherApp theApp;

namespace {

// Fills the drive map from the command line. The window lists only the
// drives that open, silently as on Windows; a path the user named and that
// does not open is worth a word on stderr though. The reasons leave out the
// terminal tool's advice to run as root: never for a window.
bool SelectWindowDrives(const CommandLine& cl)
{
    int found = 0;
    if (!SelectDrives(cl, &found)) {
        TellUser(MessageKind::Error, "slicewatcher: could not build the sample disk\n");
        return false;
    }
    if (cl.demo)
        return true;
    const DriveMap& drives = DriveMap::Get();
    if (cl.paths.empty()) {
        // An empty list would leave a newcomer guessing; say why once, and
        // name each disk that udisks2 was asked for in vain.
        int opened = 0;
        for (const DriveEntry& drive : drives.Entries()) {
            if (DriveOpens(drive.number))
                ++opened;
            else if (LastUdisksAnswer() != UdisksAnswer::NotAsked)
                std::fprintf(stderr, "slicewatcher: %s: not listed, it cannot be opened (%s)\n",
                             drive.path.c_str(), OpenFailureCause(errno).c_str());
        }
        // The window's own box then says what would open one, in this
        // platform's terms.
        if (opened == 0)
            std::fprintf(stderr, "slicewatcher: no disk of this machine could be opened (%d found)\n", found);
        return true;
    }
    // Each path told once: when none opens, the window's own box names each
    // with its reason (and offers the sample disk), so none gets a box here.
    std::vector<std::string> unopened;
    for (std::size_t n = 0; n < cl.paths.size(); ++n) {
        if (!DriveOpens(static_cast<int>(n)))
            unopened.push_back(FormatText("slicewatcher: %s: not listed, it cannot be opened (%s)\n",
                                          cl.paths[n].c_str(), OpenFailureCause(errno).c_str()));
    }
    const MessageKind kind =
        unopened.size() == cl.paths.size() ? MessageKind::ErrorTheWindowTells : MessageKind::Error;
    for (const std::string& line : unopened)
        TellUser(kind, line);
    return true;
}

int WindowMain(int argc, char** argv)
{
    MarkStartTime("main");
    CommandLine cl;
    std::string error;
    if (!ParseCommandLine(argc, argv, &cl, &error)) {
        TellUser(MessageKind::Error, FormatText("slicewatcher: %s\n%s\n", error.c_str(), kWindowUsage));
        return 2;
    }
    if (cl.help) {
        TellUser(MessageKind::Information, WindowHelpText());
        return 0;
    }
    if (cl.version) {
        TellUser(MessageKind::Information, WindowVersionText());
        return 0;
    }

    const bool screenshot = !cl.screenshotFile.empty();
    if (screenshot) {
        // Painted into memory only where the window system can: no display
        // is needed then, none is shown.
        UseOffscreenWindows();
    } else if (!HaveDisplay()) {
        std::fprintf(stderr,
                     "slicewatcher: no display to show the window on (DISPLAY and WAYLAND_DISPLAY are unset)\n"
                     "  to write the window as a picture instead: slicewatcher --screenshot FILE.png ...\n");
        return 1;
    }
    SetUdisksAllowed(!cl.noUdisks);
    const bool selected = SelectWindowDrives(cl);
    MarkStartTime("drives-selected");
    // What the drive selection had to say comes before the window.
    FlushProgramMessages();
    if (!selected)
        return 1;
    CSlicewatcherDlg::SetGptViewAtStart(cl.gpt);
    CSlicewatcherDlg::SetContentsViewAtStart(cl.contents);
    CSlicewatcherDlg::SetPathsLeftOutAtStart(cl.pathsLeftOut);

    bool saved = false;
    bool driveShown = false;
    if (screenshot) {
        PostWhenShown([&](HWND dialog) {
            const auto* window = dynamic_cast<const CSlicewatcherDlg*>(CWnd::FromHandlePermanent(dialog));
            driveShown = window != nullptr && window->ShowsADriveRead();
            saved = SaveWindowPng(dialog, cl.screenshotFile);
            MarkStartTime("png-written");
            ui::EndDialog(dialog, IDOK);
        });
    }

    // The window system sees the program's name only: the arguments are ours,
    // and a path must not be taken for one of its own options.
    static char* windowArgv[] = {argv[0], nullptr};
    const int status = AfxWinMain(1, windowArgv);
    MarkStartTime("window-closed");

    if (screenshot) {
        if (!saved) {
            TellUser(MessageKind::Error, FormatText("slicewatcher: could not write %s\n", cl.screenshotFile.c_str()));
            return 1;
        }
        TellUser(MessageKind::Note, FormatText("slicewatcher: wrote the window to %s\n", cl.screenshotFile.c_str()));
        // A picture of the sample disk or of an error is no picture of the
        // drive asked for: a script must hear of it.
        if (!driveShown) {
            TellUser(MessageKind::Error, "slicewatcher: no drive could be opened or read\n");
            return 1;
        }
        return 0;
    }
    return status;
}

}  // namespace

#ifdef _WIN32
// Windows hands the command line over in UTF-16, so that any file name
// arrives intact; from here on it is UTF-8 like every other text.
int wmain(int argc, wchar_t** wargv)
{
    static std::vector<std::string> args;
    for (int i = 0; i < argc; ++i)
        args.push_back(Utf16ToUtf8(reinterpret_cast<const char16_t*>(wargv[i])));
    static std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int status = WindowMain(argc, argv.data());
    FlushProgramMessages();
    return status;
}
#else
int main(int argc, char** argv)
{
    const int status = WindowMain(argc, argv);
    FlushProgramMessages();
    return status;
}
#endif
