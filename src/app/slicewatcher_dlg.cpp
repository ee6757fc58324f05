#include "app/slicewatcher_dlg.h"

#include <cerrno>
#include <string>

#include "app/about_dlg.h"
#include "app/drive_box_text.h"
#include "app/no_disk_text.h"
#include "app/resources.h"
#include "base/format_text.h"
#include "disk/background_backend.h"
#include "disk/drive_identity.h"
#include "disk/drive_map.h"
#include "disk/open_error.h"
#include "disk/platform_version.h"
#include "disk/udisks_open.h"
#include "drive/bar_items.h"
#include "drive/check_texts.h"
#include "drive/drive_texts.h"
#include "drive/identity_texts.h"
#include "drive/legend_table.h"
#include "partition/image/demo_disk.h"
#include "ui/gdi.h"
#include "ui/icon.h"
#include "ui/menu.h"
#include "ui/shell_services.h"
#include "ui/string_table.h"

BEGIN_MESSAGE_MAP(CSlicewatcherDlg, CDialog)
    ON_WM_SYSCOMMAND()
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDOK, &CDialog::OnOK)
    ON_BN_CLICKED(IDC_ABOUT, &CSlicewatcherDlg::OnAbout)
    ON_MESSAGE(WM_USER_SELECT, &CSlicewatcherDlg::OnSelectPartition)
    ON_MESSAGE(WM_USER_HOVER, &CSlicewatcherDlg::OnHoverPartition)
    ON_BN_CLICKED(IDC_REPRESENT, &CSlicewatcherDlg::OnRepresent)
    ON_CBN_SELCHANGE(IDC_DRIVES, &CSlicewatcherDlg::OnRepresent)
    ON_MESSAGE(WM_DROPFILES, &CSlicewatcherDlg::OnDropFiles)
    ON_MESSAGE(WM_USER_DISKEVENTS, &CSlicewatcherDlg::OnDiskEvents)
    ON_MESSAGE(WM_DEVICECHANGE, &CSlicewatcherDlg::OnDeviceChange)
END_MESSAGE_MAP()

namespace {

bool gptViewAtStart = false;
bool contentsViewAtStart = false;
std::vector<std::string> pathsLeftOutAtStart;

// The box for files that found no place in the drive list: one file by
// name, several as a list (the first of them, when there are many).
std::string LeftOutText(const std::vector<std::string>& paths)
{
    if (paths.size() == 1)
        return FormatText("%s: not opened, at most %d drives are shown", paths[0].c_str(), kMaxDrives);
    constexpr std::size_t kNamed = 10;  // a box as high as a screen helps nobody
    std::string text = FormatText("%d files not opened, at most %d drives are shown:", static_cast<int>(paths.size()),
                                  kMaxDrives);
    for (std::size_t k = 0; k < paths.size() && k < kNamed; ++k)
        text += "\n" + paths[k];
    if (paths.size() > kNamed)
        text += FormatText("\nand %d more", static_cast<int>(paths.size() - kNamed));
    return text;
}

// The box of a drive that could not be read: the message, then the drive's
// path and why, where that is known. A file dropped on the window that is
// no disk is named, and so is what it lacks.
std::string ReadErrorBoxText(int drive, const DriveView& view)
{
    std::string text = DriveErrorMessage(view.error);
    const DriveEntry* entry = DriveMap::Get().Find(drive);
    if (entry == nullptr)
        return text;
    const std::string reason = view.error == DriveError::Open
                                   ? (view.osError != 0 ? OpenErrorText(view.osError) : std::string())
                                   : TableErrorReason(view);
    text += "\n" + entry->path;
    if (!reason.empty())
        text += ": " + reason;
    return text;
}

}  // namespace

void CSlicewatcherDlg::SetGptViewAtStart(bool on)
{
    gptViewAtStart = on;
}

void CSlicewatcherDlg::SetContentsViewAtStart(bool on)
{
    contentsViewAtStart = on;
}

void CSlicewatcherDlg::SetPathsLeftOutAtStart(std::vector<std::string> paths)
{
    pathsLeftOutAtStart = std::move(paths);
}

// The bars keep pointers to their configurations, members declared after
// them. Both configurations are plain records, so the legend may mark its
// own not initialised before the record's turn comes; they are zeroed here
// (which keeps that mark) and filled by SetupBars.
CSlicewatcherDlg::CSlicewatcherDlg(CWnd* parent)
    : CDialog(IDD_MAIN, parent),
      m_hIcon(nullptr),
      m_drawBar(&m_drawConfig),
      m_historyBar(&m_historyConfig),
      m_gptView(gptViewAtStart),
      m_contentsView(contentsViewAtStart),
      m_reads([this](int drive, const DriveReadOptions& options) { return DriveRequest(drive, options); },
              [this](int drive, WindowDriveRead& read) { ShowDriveRead(drive, read); })
{
    m_drawConfig = DrawBarConfig{};
    m_historyConfig = HistoryBarConfig{};
    // The templates and the icon must be known before the window is built.
    RegisterAppResources();
    m_hIcon = ui::LoadIcon(IDI_MAIN);
}

CSlicewatcherDlg::~CSlicewatcherDlg() = default;

void CSlicewatcherDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_DRAWBAR, m_drawBar);
    DDX_Control(dx, IDC_DRIVES, m_drives);
    DDX_Control(dx, IDC_HISTORYBAR, m_historyBar);
}

BOOL CSlicewatcherDlg::OnInitDialog()
{
    CDialog::OnInitDialog();

    // The window menu stands in for the system menu of Windows, which X11
    // and Wayland windows do not let a program extend.
    if (CMenu* systemMenu = GetSystemMenu(FALSE)) {
        std::string aboutText;
        if (LoadStringResource(IDS_ABOUTBOX, &aboutText) && !aboutText.empty()) {
            systemMenu->AppendMenu(MF_SEPARATOR);
            systemMenu->AppendMenu(MF_STRING, IDM_ABOUTBOX, aboutText.c_str());
        }
        std::string openText;
        if (LoadStringResource(IDS_OPENIMAGE, &openText) && !openText.empty())
            systemMenu->AppendMenu(MF_STRING, IDM_OPENIMAGE, openText.c_str());
        // The GPT view's switch sits beside the About item.
        std::string gptText;
        if (LoadStringResource(IDS_GPTVIEW, &gptText) && !gptText.empty())
            systemMenu->AppendMenu(MF_STRING | MF_SWITCH | (m_gptView ? MF_CHECKED : MF_UNCHECKED), IDM_GPTVIEW,
                                   gptText.c_str());
        // The contents view's beside it, on or off whatever the GPT view is.
        std::string contentsText;
        if (LoadStringResource(IDS_CONTENTSVIEW, &contentsText) && !contentsText.empty())
            systemMenu->AppendMenu(MF_STRING | MF_SWITCH | (m_contentsView ? MF_CHECKED : MF_UNCHECKED),
                                   IDM_CONTENTSVIEW, contentsText.c_str());
        std::string checkText;
        if (LoadStringResource(IDS_CHECKDISK, &checkText) && !checkText.empty())
            systemMenu->AppendMenu(MF_STRING, IDM_CHECKDISK, checkText.c_str());
        // Last, so that the items before keep their places.
        std::string closeText;
        if (LoadStringResource(IDS_CLOSEIMAGE, &closeText) && !closeText.empty())
            systemMenu->AppendMenu(MF_STRING, IDM_CLOSEIMAGE, closeText.c_str());
    }

    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    EnumeratePhysicalDrives();
    SetupBars();

    // Image files dropped on the window become drives; disks that come and
    // go change the list when it is the machine's own.
    ui::DragAcceptFiles(m_hWnd, true);
    if (DriveMap::Get().ListsSystemDrives()) {
        m_diskEvents = OpenDiskEventSource();
        if (m_diskEvents == nullptr || !ui::WatchDescriptor(m_hWnd, m_diskEvents->Descriptor(), WM_USER_DISKEVENTS))
            m_diskEvents.reset();
        ui::RegisterDiskNotifications(m_hWnd);
    }

    if (!IsNtFamily(platform::GetVersion())) {
        ShowError("This program can only run on Windows NT");
        m_drives.EnableWindow(FALSE);
        if (CWnd* represent = GetDlgItem(IDC_REPRESENT))
            represent->EnableWindow(FALSE);
    } else if (m_drives.GetCount() > 0 || OfferSampleDisk()) {
        OnRepresent();
    }
    // Said once, by the first window.
    if (!pathsLeftOutAtStart.empty()) {
        const std::vector<std::string> leftOut = std::move(pathsLeftOutAtStart);
        pathsLeftOutAtStart.clear();
        ShowError(LeftOutText(leftOut).c_str());
    }
    return TRUE;
}

void CSlicewatcherDlg::EnumeratePhysicalDrives(bool knownOnly)
{
    m_drives.ResetContent();
    m_unopened.clear();
    m_identities.clear();
    std::map<std::string, bool> opens;
    // The probe opens each drive read-only and closes it at once. It goes
    // straight to the Linux backend, as the Windows probe went straight to
    // the device, so the list shows what the drive map holds whatever
    // backend the holder would pick.
    for (int n = 0; n < kMaxDrives; ++n) {
        const DriveEntry* drive = DriveMap::Get().Find(n);
        const auto known = knownOnly && drive != nullptr ? m_opens.find(drive->path) : m_opens.end();
        const bool opened = known != m_opens.end() ? known->second : DriveOpens(n);
        if (drive != nullptr)
            opens[drive->path] = opened;
        if (!opened) {
            // The reason is read at once, while errno and the answer of
            // udisks2 still belong to this drive.
            if (drive != nullptr && known == m_opens.end())
                m_unopened.push_back(drive->path + ": " + OpenFailureCause(errno));
            continue;
        }
        const int pos = m_drives.AddString(DriveEntryText(n).c_str());
        if (pos == CB_ERR)
            continue;
        m_drives.SetItemData(pos, static_cast<UINT_PTR>(n));
        // Which disk the entry is, on its tooltip and for a screen reader:
        // two disks of one size differ there. The lookup reads udev's
        // database or sysfs and opens nothing (a tenth of a millisecond).
        if (drive != nullptr) {
            DriveIdentity& identity = m_identities[drive->path];
            identity = LookUpDriveIdentity(*drive);
            m_drives.SetItemTip(pos, DriveIdentityLine(identity, std::nullopt));
        }
    }
    m_opens = std::move(opens);
    if (m_drives.GetCount() > 0)
        m_drives.SetCurSel(0);
}

bool CSlicewatcherDlg::OfferSampleDisk()
{
    // Started from a menu, the window has no terminal for its reasons: an
    // empty list and a blank bar would leave the user guessing.
    const std::string text = NoDiskText(m_unopened, DriveMap::Get().ListsSystemDrives());
    if (MessageBox(text.c_str(), "Error", MB_YESNO | MB_ICONERROR) != IDYES)
        return false;
    if (!InstallDemoDrives(m_gptView)) {
        ShowError("Could not build the sample disk");
        return false;
    }
    EnumeratePhysicalDrives();
    m_sampleInsteadOfNone = true;
    return m_drives.GetCount() > 0;
}

void CSlicewatcherDlg::SetupBars()
{
    m_drawConfig = DrawBarConfig{};
    m_historyConfig = HistoryBarConfig{};

    m_drawConfig.notifyWnd = m_hWnd;
    m_drawConfig.hoverMsg = WM_USER_HOVER;
    m_drawConfig.debug = false;
    m_drawConfig.fullHeight = true;
    m_drawConfig.alternateColors = true;
    m_drawBar.Init();

    m_historyConfig.columns = 2;
    m_historyConfig.columnWidth = 200;
    m_historyConfig.rowGap = 10;
    m_historyConfig.leftMargin = 10;
    m_historyConfig.topMargin = 10;
    m_historyConfig.otherColor = kLegendOtherColor;
    m_historyBar.SetEntries(kLegendTable, kLegendRowCount);
    m_historyBar.Init();
    m_historyBar.SetAccessibleName("Legend");
    m_drawBar.SetAccessibleTexts("Partitions", {});
}

std::string CSlicewatcherDlg::DrivePath(int drive)
{
    const DriveEntry* entry = DriveMap::Get().Find(drive);
    return entry != nullptr ? entry->path : std::string();
}

void CSlicewatcherDlg::ShowError(const char* text)
{
    MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

void CSlicewatcherDlg::SetGptView(bool on)
{
    m_gptView = on;
    if (CMenu* systemMenu = GetSystemMenu(FALSE))
        systemMenu->CheckMenuItem(IDM_GPTVIEW, on ? MF_CHECKED : MF_UNCHECKED);
    OnRepresent();
}

void CSlicewatcherDlg::SetContentsView(bool on)
{
    m_contentsView = on;
    if (CMenu* systemMenu = GetSystemMenu(FALSE))
        systemMenu->CheckMenuItem(IDM_CONTENTSVIEW, on ? MF_CHECKED : MF_UNCHECKED);
    OnRepresent();
}

void CSlicewatcherDlg::OnRepresent()
{
    const int sel = m_drives.GetCurSel();
    if (sel == CB_ERR)
        return;
    const int drive = static_cast<int>(m_drives.GetItemData(sel));

    // The box says what is read; the bar holds nothing until it is read.
    CWnd* details = GetDlgItem(IDC_PARTINFO);
    if (!m_reads.Waiting()) {
        if (details != nullptr)
            details->GetWindowText(m_detailsBeforeReading);
        m_segmentTexts = SegmentTexts();
    }
    if (details != nullptr)
        details->SetWindowText(FormatText("Reading Physical Disk %d...", drive));
    m_drawBar.SetItems(nullptr, 0);
    m_drawBar.Init();
    m_drawBar.SetAccessibleTexts("Partitions", {});
    m_drawBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    DriveReadOptions options;
    options.gpt = m_gptView;
    options.contents = m_contentsView;
    // The contents view shows a file system on the whole disk as one
    // segment; a disk where nothing at all is found keeps the message.
    options.tableless = m_contentsView;
    m_reads.Want(m_hWnd, drive, options);
}

std::shared_ptr<WindowDriveRequest> CSlicewatcherDlg::DriveRequest(int drive, const DriveReadOptions& options) const
{
    auto request = std::make_shared<WindowDriveRequest>();
    request->drive = drive;
    request->drives = DriveMap::Get();
    request->options = options;
    // Made here, on the window thread, where a test sets its factory.
    for (std::size_t k = 0; k < kWindowDriveOpens; ++k)
        request->backends.push_back(MakeBackgroundBackend());
    return request;
}

void CSlicewatcherDlg::EndReading()
{
    if (CWnd* details = GetDlgItem(IDC_PARTINFO))
        details->SetWindowText(m_detailsBeforeReading);
    m_detailsBeforeReading.clear();
}

void CSlicewatcherDlg::ShowDriveRead(int drive, WindowDriveRead& read)
{
    EndReading();
    if (read.imageSectorSize != 0)
        DriveMap::Get().SetImageSectorSizeOf(drive, read.imageSectorSize);
    // A failed read leaves the caption and the bar of the drive shown before.
    const auto showPrevious = [this] {
        m_drawBar.SetItems(m_barItems.empty() ? nullptr : m_barItems.data(), static_cast<unsigned>(m_barItems.size()));
        m_drawBar.Init();
        m_drawBar.SetAccessibleTexts("Partitions", std::move(m_segmentTexts));
        m_drawBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    };
    const std::string path = DrivePath(drive);
    DriveView& view = read.view;
    m_shownRead = view.haveBytes && view.error == DriveError::None;
    if (!view.haveBytes) {
        showPrevious();
        ShowError(ReadErrorBoxText(drive, view).c_str());
        return;
    }
    m_view = std::move(view);
    if (m_view.error != DriveError::None) {
        showPrevious();  // scaled to the drive they belong to, not this one
        ShowError(ReadErrorBoxText(drive, m_view).c_str());
        return;
    }
    m_drawConfig.totalUnits = m_view.Sectors();
    SetWindowText(m_view.caption);
    ShowDriveIdentity(drive, path);
    m_segmentTexts = {};  // the texts kept of the drive shown before go

    // The contents view leaves white to its gaps.
    m_barItems = m_contentsView ? ContentsViewBarItems(m_view.rows) : RowBarItems(m_view.rows);
    // Nothing listed: the whole drive is one free segment, so the bar still
    // says something under the pointer.
    if (m_barItems.empty())
        m_barItems.push_back(WholeDriveItem(m_drawConfig.totalUnits, m_historyConfig.otherColor));

    // The box was laid out for an MBR record's seven lines: longer details
    // (a GPT entry's) scroll.
    if (CWnd* details = GetDlgItem(IDC_PARTINFO))
        details->ShowScrollBar(SB_VERT, m_view.longDetails);

    m_drawBar.SetItems(m_barItems.data(), static_cast<unsigned>(m_barItems.size()));
    m_drawBar.Init();
    m_drawBar.SetAccessibleTexts("Partitions", SegmentTexts());
    m_drawBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    // The MBR view is shown by now, so the box says what the window shows.
    if (GptViewFellBack(m_view))
        ShowError(DriveBoxText(path, GptErrorText(m_view.tables.gpt.error)).c_str());
    // So is what could be read of a drive that was not read whole; the box
    // says what is missing. A chain cut at the cap or pointing past the end
    // of the disk says nothing here: the bar shows the whole table as it is.
    std::string unread;
    for (const std::string& text : UnreadTexts(m_view.tables.walk))
        unread += (unread.empty() ? "" : "\n") + text;
    // A backup GPT the disk could not give is told as the listing tells it;
    // one read in place of the primary is named in the caption.
    if (m_view.table == DriveTable::Gpt && m_view.tables.gpt.header == GptHeaderUsed::Primary)
        for (const std::string& text : m_view.tables.gpt.readWarnings)
            unread += (unread.empty() ? "" : "\n") + text;
    if (!unread.empty())
        ShowError(DriveBoxText(path, unread).c_str());
}

void CSlicewatcherDlg::ShowDriveIdentity(int drive, const std::string& path)
{
    const auto found = m_identities.find(path);
    const std::string line =
        found != m_identities.end() ? DriveIdentityLine(found->second, m_view.bytes) : std::string();
    // Now that the drive's length is known, its entry's tip tells it.
    for (int k = 0; k < m_drives.GetCount(); ++k)
        if (static_cast<int>(m_drives.GetItemData(k)) == drive && !line.empty())
            m_drives.SetItemTip(k, line);
    // The contents view says in the details box which disk it shows, until
    // a segment is pointed at.
    m_driveText = line.empty() ? std::string() : path + "\r\n" + line;
    if (!m_driveText.empty() && m_contentsView)
        if (CWnd* details = GetDlgItem(IDC_PARTINFO))
            details->SetWindowText(m_driveText);
}

std::vector<DrawBarSegmentText> CSlicewatcherDlg::SegmentTexts() const
{
    // A screen reader's lines break with LF; the details are those the box
    // shows when the segment is hovered.
    std::vector<DrawBarSegmentText> texts;
    for (const DrawBarItem& item : m_barItems) {
        const std::size_t k = static_cast<std::size_t>(item.index);
        DrawBarSegmentText text{item.index, "", ""};
        if (k >= m_view.rows.size()) {
            text.name = FreeSpaceSegmentName(m_drawConfig.totalUnits, m_view.sectorSize);
            text.description = "Free space";
        } else {
            text.name = m_view.rows[k].spokenName;
            text.description = DetailsText(m_view.rows[k], "\n");
        }
        texts.push_back(std::move(text));
    }
    return texts;
}

LRESULT CSlicewatcherDlg::OnHoverPartition(WPARAM index, LPARAM)
{
    // While a drive is read the box says so, whatever the empty bar reports.
    if (m_reads.Waiting())
        return 0;
    // The bar sends -1 (as 0xFFFFFFFF) over no segment; the whole-drive
    // segment's index 0 has no row behind it either.
    CWnd* details = GetDlgItem(IDC_PARTINFO);
    if (details == nullptr)
        return 0;
    // Over no segment the contents view names the disk again.
    const bool noSegment = index == static_cast<WPARAM>(static_cast<UINT>(-1));
    if (noSegment && m_contentsView && !m_driveText.empty())
        details->SetWindowText(m_driveText);
    else if (index >= m_view.rows.size())
        details->SetWindowText("Free space");
    else
        details->SetWindowText(DetailsText(m_view.rows[index], "\r\n"));
    return 0;
}

LRESULT CSlicewatcherDlg::OnSelectPartition(WPARAM index, LPARAM)
{
    if (m_reads.Waiting())
        return 0;
    if (index < m_view.rows.size() && !m_view.rows[index].selectCaption.empty())
        SetWindowText(m_view.rows[index].selectCaption);
    return 0;
}

void CSlicewatcherDlg::OnSysCommand(UINT id, LPARAM lParam)
{
    // The low four bits of a system command are the system's own.
    if ((id & 0xFFF0) == IDM_ABOUTBOX) {
        CAboutDlg about;
        about.DoModal();
    } else if ((id & 0xFFF0) == IDM_GPTVIEW) {
        SetGptView(!m_gptView);
    } else if ((id & 0xFFF0) == IDM_CONTENTSVIEW) {
        SetContentsView(!m_contentsView);
    } else if ((id & 0xFFF0) == IDM_CHECKDISK) {
        OnCheckDisk();
    } else if ((id & 0xFFF0) == IDM_OPENIMAGE) {
        OnOpenImage();
    } else if ((id & 0xFFF0) == IDM_CLOSEIMAGE) {
        OnCloseImage();
    } else {
        CDialog::OnSysCommand(id, lParam);
    }
}

void CSlicewatcherDlg::OnCheckDisk()
{
    const int sel = m_drives.GetCurSel();
    if (sel == CB_ERR)
        return;
    // Read afresh, as slicewatcher-list --check reads it, in the view shown.
    DriveReadOptions options;
    options.gpt = m_gptView;
    options.checkGpt = true;
    std::string entryText;
    m_drives.GetLBText(sel, entryText);
    // In the background too: the box comes when the drive has been read.
    const int drive = static_cast<int>(m_drives.GetItemData(sel));
    std::shared_ptr<WindowDriveRequest> request = DriveRequest(drive, options);
    m_checks.Start<WindowDriveRead>(
        m_hWnd, [request] { return ReadDriveForWindow(std::move(*request)); },
        [this, entryText, drive](WindowDriveRead& read) {
            const DriveView& report = read.view;
            if (report.error != DriveError::None) {
                ShowError(ReadErrorBoxText(drive, report).c_str());
                return;
            }
            const int bits = CheckStatusBits(report.findings);
            const UINT icon = (bits & kCheckErrorBit) != 0     ? MB_ICONERROR
                              : (bits & kCheckWarningBit) != 0 ? MB_ICONWARNING
                                                                : MB_ICONINFORMATION;
            MessageBox(CheckBoxText(report.findings, report.tables.unchecked).c_str(),
                       ("Checks of " + entryText).c_str(), MB_OK | icon);
        });
}

void CSlicewatcherDlg::OnOpenImage()
{
    std::string path;
    if (ui::ChooseOpenFile(m_hWnd, "Open Image", &path))
        OpenImages({path});
}

void CSlicewatcherDlg::OnCloseImage()
{
    const int sel = m_drives.GetCurSel();
    if (sel == CB_ERR)
        return;
    const int drive = static_cast<int>(m_drives.GetItemData(sel));
    DriveMap& map = DriveMap::Get();
    const DriveEntry* entry = map.Find(drive);
    if (entry == nullptr)
        return;
    // The machine's disks and the sample disk were not the user's to add,
    // so they are not the user's to take away; the next look at the
    // machine would bring a disk back anyway.
    if (!entry->kept) {
        ShowError(FormatText("%s was not opened as an image: it stays in the list", DriveEntryText(drive).c_str())
                      .c_str());
        return;
    }
    m_opens.erase(entry->path);
    map.Remove(drive);
    EnumeratePhysicalDrives(true);
    if (m_drives.GetCount() > 0)
        OnRepresent();  // the first drive listed
    else
        ShowNoDrive();
}

LRESULT CSlicewatcherDlg::OnDropFiles(WPARAM paths, LPARAM)
{
    if (paths != 0)
        OpenImages(*reinterpret_cast<const std::vector<std::string>*>(paths));
    return 0;
}

void CSlicewatcherDlg::OpenImages(const std::vector<std::string>& paths)
{
    DriveMap& map = DriveMap::Get();
    int shown = -1;
    std::vector<std::string> leftOut;
    for (const std::string& path : paths) {
        int drive = -1;
        const int before = map.Count();
        if (!map.AddPath(path, &drive)) {
            leftOut.push_back(path);  // the list is full
            continue;
        }
        if (!DriveOpens(drive)) {
            // Read at once, while errno still belongs to this file.
            const std::string cause = OpenFailureCause(errno);
            if (map.Count() > before)
                map.Remove(drive);  // added just now: it takes no place
            ShowError(FormatText("%s: %s", path.c_str(), cause.c_str()).c_str());
            continue;
        }
        shown = drive;
    }
    if (!leftOut.empty())
        ShowError(LeftOutText(leftOut).c_str());
    if (shown < 0)
        return;
    m_sampleInsteadOfNone = false;  // a drive the user asked for is shown
    // Only the new drives are opened: the others keep the answer they had.
    EnumeratePhysicalDrives(true);
    if (SelectDrive(shown))
        OnRepresent();
}

bool CSlicewatcherDlg::SelectDrive(int drive)
{
    for (int pos = 0; pos < m_drives.GetCount(); ++pos) {
        if (static_cast<int>(m_drives.GetItemData(pos)) == drive) {
            m_drives.SetCurSel(pos);
            return true;
        }
    }
    return false;
}

LRESULT CSlicewatcherDlg::OnDiskEvents(WPARAM, LPARAM)
{
    if (m_diskEvents != nullptr && m_diskEvents->TakeWholeDiskEvents())
        RereadDriveList();
    return 0;
}

LRESULT CSlicewatcherDlg::OnDeviceChange(WPARAM event, LPARAM)
{
    // Other events (a configuration change, a query) change no disk; the
    // event's record is not read, so a notice sent by anyone is only a
    // reason to look again.
    if (event == DBT_DEVICEARRIVAL || event == DBT_DEVICEREMOVECOMPLETE)
        RereadDriveList();
    return TRUE;
}

void CSlicewatcherDlg::RereadDriveList()
{
    // The drive shown is known by its path: its number may change.
    std::string shownPath;
    const int sel = m_drives.GetCurSel();
    if (sel != CB_ERR) {
        if (const DriveEntry* drive = DriveMap::Get().Find(static_cast<int>(m_drives.GetItemData(sel))))
            shownPath = drive->path;
    }
    DriveMap& map = DriveMap::Get();
    if (!map.RescanSystemDrives())
        return;
    EnumeratePhysicalDrives(true);
    for (const DriveEntry& drive : map.Entries()) {
        if (shownPath.empty() || drive.path != shownPath || !SelectDrive(drive.number))
            continue;
        // Still there: the bar shows it as it is, and the caption names it
        // by the number the list gives it now. A read under way is started
        // again under that number.
        if (m_reads.Waiting()) {
            OnRepresent();
        } else if (drive.number != m_view.number && !m_view.caption.empty()) {
            m_view.number = drive.number;
            m_view.caption = DriveCaption(m_view, drive.number);
            SetWindowText(m_view.caption);
        }
        return;
    }
    if (m_drives.GetCount() > 0) {
        m_drives.SetCurSel(0);
        OnRepresent();
        return;
    }
    // The last disk went: nothing left to show, nor to wait for.
    ShowNoDrive();
}

void CSlicewatcherDlg::ShowNoDrive()
{
    m_reads.Forget();
    m_detailsBeforeReading.clear();
    m_view = DriveView{};
    m_driveText.clear();
    m_barItems.clear();
    m_drawBar.SetItems(nullptr, 0);
    m_drawBar.Init();
    m_drawBar.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    SetWindowText("Slicewatcher");
    if (CWnd* details = GetDlgItem(IDC_PARTINFO))
        details->SetWindowText("");
}

void CSlicewatcherDlg::OnAbout()
{
    CAboutDlg about;
    about.DoModal();
}

void CSlicewatcherDlg::OnPaint()
{
    // Where the window manager draws minimised windows itself this branch is
    // never taken; it draws the icon centred where the platform asks.
    if (IsIconic()) {
        CPaintDC dc(this);
        SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.m_hDC), 0);
        CRect rect;
        GetClientRect(&rect);
        const int x = (rect.Width() - ui::GetSystemMetrics(SM_CXICON) + 1) / 2;
        const int y = (rect.Height() - ui::GetSystemMetrics(SM_CYICON) + 1) / 2;
        dc.DrawIcon(x, y, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CSlicewatcherDlg::OnQueryDragIcon()
{
    return m_hIcon;
}
