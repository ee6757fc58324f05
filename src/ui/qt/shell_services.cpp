// The desktop's services for a window in the Qt backend: Qt's file dialog,
// drops of files (the dialog widget takes them, widgets.cpp), a socket
// notifier for a descriptor, and no disk notices of the window system's.
#include <QFileDialog>
#include <QSocketNotifier>

#include "ui/native.h"
#include "ui/qt/window_record.h"

using namespace qtbackend;

namespace native {

bool ChooseOpenFile(HWND owner, const char* caption, std::string* path)
{
    WindowRecord* record = Find(owner);
    QWidget* parent = record != nullptr ? record->host.data() : nullptr;
    const QString chosen = QFileDialog::getOpenFileName(
        parent, QString::fromUtf8(caption), QString(),
        QStringLiteral("Disk images (*.img *.raw *.bin *.iso *.dd *.vhd);;All files (*)"));
    if (chosen.isEmpty())
        return false;
    *path = chosen.toStdString();
    return true;
}

void DragAcceptFiles(HWND window, bool accept)
{
    // A drag that a control refuses (the read-only details box) goes on to
    // its parents in Qt, as WM_DROPFILES goes to the window that accepts
    // files on Windows.
    if (WindowRecord* record = Find(window); record != nullptr && record->host != nullptr)
        record->host->setAcceptDrops(accept);
}

bool WatchDescriptor(HWND window, int descriptor, UINT message)
{
    WindowRecord* record = Find(window);
    if (record == nullptr || record->host == nullptr || descriptor < 0)
        return false;
    // Owned by the window's widget, so it goes with the window.
    auto* notifier = new QSocketNotifier(descriptor, QSocketNotifier::Read, record->host);
    QObject::connect(notifier, &QSocketNotifier::activated,
                     [window, message] { layer::Deliver(window, message, 0, 0); });
    return true;
}

bool RegisterDiskNotifications(HWND)
{
    return false;
}

}  // namespace native
