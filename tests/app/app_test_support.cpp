/*
 * Builds small partitioned disks in memory, publishes them as the drive map's entries and runs the
 * real main dialog over them. A test calls UseDrives first, then RunMainDialog, whose callback
 * works on the live dialog through the lookup, text, pointer and pixel helpers. Message boxes go
 * to a handler that records them in one shared list, which is cleared at the start of a run and
 * copied into its result.
 */
#include "app_test_support.h"

#include "app/resources.h"
#include "app/slicewatcher_dlg.h"
#include "disk/drive_map.h"
#include "disk/memfd_image.h"
#include "ui/test_input.h"
#include "ui/window_tools.h"

namespace apptest {

namespace {
std::vector<MessageBoxRequest> currentBoxes;
}

DiskPtr DiskWith(std::uint64_t bytes, std::initializer_list<EntryFields> entries)
{
    auto disk = std::make_shared<MemoryDisk>(bytes);
    Sector& mbr = disk->At(0);
    WriteSignature(mbr);
    int slot = 0;
    for (EntryFields fields : entries) {
        // A primary entry's start counts from the MBR at sector 0, so both fields are equal: 2048
        // stays 2048.
        fields.absoluteStart = fields.relativeSectors;
        WriteEntry(mbr, slot++, fields);
    }
    return disk;
}

DiskPtr LinuxDisk(std::uint64_t bytes)
{
    return DiskWith(bytes, {{.type = 0x83, .relativeSectors = 2048, .sectorCount = 4096}});
}

bool UseDrives(const std::vector<DiskPtr>& disks)
{
    std::vector<DriveEntry> entries;
    for (const DiskPtr& disk : disks) {
        DriveEntry entry;
        // A failure returns before SetEntries, so the drive map keeps its earlier drives.
        if (!PublishMemoryDisk(*disk, "test disk", &entry))
            return false;
        entries.push_back(entry);
    }
    DriveMap::Get().SetEntries(entries);
    return true;
}

DialogRun RunMainDialog(const std::function<void(HWND)>& whileShown, bool endsItself, int answer)
{
    uitest::EnsureWindowSystem();
    currentBoxes.clear();
    SetMessageBoxHandler([answer](const MessageBoxRequest& box) {
        currentBoxes.push_back(box);
        return answer;
    });
    // Must be posted before DoModal, which blocks until the dialog ends. Capturing by reference
    // works because the callback runs inside that call.
    PostWhenShown([&](HWND dialog) {
        whileShown(dialog);
        // The callback may have closed the dialog itself even without endsItself.
        if (!endsItself && ui::IsWindow(dialog))
            ui::EndDialog(dialog, IDCANCEL);
    });
    DialogRun run;
    {
        // The inner scope destroys the dialog while the handler is still set, so a box shown
        // during destruction is recorded too.
        CSlicewatcherDlg dlg;
        run.result = dlg.DoModal();
    }
    SetMessageBoxHandler({});
    run.boxes = currentBoxes;
    return run;
}

const std::vector<MessageBoxRequest>& BoxesSoFar()
{
    return currentBoxes;
}

CWnd* Item(HWND dialog, int id)
{
    CWnd* dlg = CWnd::FromHandle(dialog);
    return dlg != nullptr ? dlg->GetDlgItem(id) : nullptr;
}

CMyDrawBar& DrawBar(HWND dialog)
{
    // Needs a live dialog whose bar has an attached object of this class; a wrapper would not be
    // found.
    return *dynamic_cast<CMyDrawBar*>(CWnd::FromHandlePermanent(Item(dialog, IDC_DRAWBAR)->m_hWnd));
}

CComboBox& DriveList(HWND dialog)
{
    return *dynamic_cast<CComboBox*>(CWnd::FromHandlePermanent(Item(dialog, IDC_DRIVES)->m_hWnd));
}

std::string Caption(HWND window)
{
    std::string text;
    CWnd::FromHandle(window)->GetWindowText(text);
    return text;
}

std::string CaptionOf(const std::string& entry, std::uint64_t mib)
{
    return "Slicewatch 1.0.0: \"" + entry + "\" [" + std::to_string(mib) + " MB/0 GB]";
}

std::string ShownPath(HWND dialog)
{
    CComboBox& list = DriveList(dialog);
    const int sel = list.GetCurSel();
    if (sel == CB_ERR)
        return "";
    // The item's data, not its position in the list, is the key into the drive map.
    const DriveEntry* drive = DriveMap::Get().Find(static_cast<int>(list.GetItemData(sel)));
    return drive != nullptr ? drive->path : "";
}

std::string Details(HWND dialog)
{
    std::string text;
    Item(dialog, IDC_PARTINFO)->GetWindowText(text);
    return text;
}

void HoverBar(HWND dialog, int x)
{
    CWnd* bar = Item(dialog, IDC_DRAWBAR);
    CRect rect;
    bar->GetClientRect(&rect);
    // Qt drops a move to where the pointer already is (as after the same
    // move in an earlier dialog at the same place), so come from a neighbour.
    uitest::MouseMove(bar->m_hWnd, x > 0 ? x - 1 : x + 1, rect.Height() / 2);
    uitest::MouseMove(bar->m_hWnd, x, rect.Height() / 2);
    uitest::PumpEvents();
}

COLORREF PixelAt(HWND window, int x, int y)
{
    WindowImage image = GrabWindow(window);
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return 0xFF000000;  // no such pixel: a value no pixel has
    return image.At(x, y);
}

}  // namespace apptest
