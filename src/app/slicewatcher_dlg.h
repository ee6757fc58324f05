// CSlicewatcherDlg: the main window. It lists the drives, shows the chosen
// drive's partitions on the partition bar above the colour legend, and the
// details of the partition under the pointer in a read-only text box. The
// partitions are those of the MBR and EBR chains or, in the GPT view (a
// check item of the window menu), those of a disk's GUID partition table.
// The contents view (another check item) adds what each partition holds
// to its details, and shows the table's unallocated space as segments.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/drive_reads.h"
#include "app/latest_request.h"
#include "app/window_drive_read.h"
#include "controls/draw_bar.h"
#include "controls/history_bar.h"
#include "disk/disk_events.h"
#include "disk/drive_identity.h"
#include "drive/drive_view.h"
#include "ui/controls.h"
#include "ui/dialog.h"

// Messages the dialog answers: the partition bar reports the segment under
// the pointer with WM_USER_HOVER; WM_USER_SELECT puts a partition's name
// into the caption for any sender (the bar's click message is left off).
inline constexpr UINT WM_USER_SELECT = WM_USER + 1;
inline constexpr UINT WM_USER_HOVER = WM_USER + 2;
// The disk layer's notices of disks that come and go are waiting (Linux).
inline constexpr UINT WM_USER_DISKEVENTS = WM_USER + 3;

class CSlicewatcherDlg : public CDialog {
public:
    explicit CSlicewatcherDlg(CWnd* parent = nullptr);
    ~CSlicewatcherDlg() override;

    // Whether dialogs constructed from now on start in the GPT view (--gpt).
    static void SetGptViewAtStart(bool on);
    // Whether they start in the contents view (--contents).
    static void SetContentsViewAtStart(bool on);
    // The paths of the command line past the drives a list holds: the next
    // dialog says in a box that they were not opened.
    static void SetPathsLeftOutAtStart(std::vector<std::string> paths);

    // Whether the window shows a drive it read: false when no drive opened
    // (the sample disk may show instead) or the drive shown last could not
    // be read. What a screenshot's exit status says.
    bool ShowsADriveRead() const { return m_shownRead && !m_sampleInsteadOfNone; }

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnAbout();
    // Reads the selected drive in the background and shows it when it has
    // been read: the Represent button and a change of the drive list's
    // selection. Meanwhile the details box says that it is being read and
    // the bar is empty.
    void OnRepresent();
    LRESULT OnHoverPartition(WPARAM index, LPARAM);
    LRESULT OnSelectPartition(WPARAM index, LPARAM);
    // The Open Image item: the platform's file dialog, and the file chosen
    // becomes the next drive, shown at once.
    void OnOpenImage();
    // The Close Image item: the image shown (a drive the user named or
    // opened) leaves the drive list, and the first drive left is shown.
    void OnCloseImage();
    // Files dropped on the window: each becomes a drive, the last one shown.
    LRESULT OnDropFiles(WPARAM paths, LPARAM);
    // A disk came or went: udev's notices (Linux), the window system's
    // WM_DEVICECHANGE (Windows).
    LRESULT OnDiskEvents(WPARAM, LPARAM);
    LRESULT OnDeviceChange(WPARAM event, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    // Fills the drive list with the drives of the map that open. With
    // knownOnly, a path the list was made from before keeps the answer it
    // had then, and only new ones are opened: a disk that did not open may
    // have been asked of udisks2, whose question to the user must not come
    // back with every disk that comes and goes.
    void EnumeratePhysicalDrives(bool knownOnly = false);
    // When no drive opened: says why and what would open one, and shows the
    // sample disk instead if the user wants it. True when it does.
    bool OfferSampleDisk();
    void SetupBars();
    // Shows what the background read of this drive found, as the Represent
    // command did once it had read the drive itself.
    void ShowDriveRead(int drive, WindowDriveRead& read);
    // Ends the "Reading" state: the details box gets back the text it had.
    void EndReading();
    // What a background read of this drive needs, made on the window thread.
    std::shared_ptr<WindowDriveRequest> DriveRequest(int drive, const DriveReadOptions& options) const;
    void ShowError(const char* text);
    // The path a drive of the drive map was named by; "" for none.
    static std::string DrivePath(int drive);
    // Adds these image files as drives and shows the last one that opened;
    // says why of each that could not be added.
    void OpenImages(const std::vector<std::string>& paths);
    // Reads the machine's disks again: the drive shown stays shown if it is
    // still there, else the first drive is shown.
    void RereadDriveList();
    // Nothing listed: an empty bar and details box, the plain caption, and
    // no read to wait for.
    void ShowNoDrive();
    // Selects the list entry of this drive; false when it is not listed.
    bool SelectDrive(int drive);
    // Turns the GPT view on or off, checks the menu item to match and
    // represents the current drive again.
    void SetGptView(bool on);
    // The same for the contents view.
    void SetContentsView(bool on);
    // The Check Disk item: a box with the findings of the drive selected,
    // once it has been read in the background.
    void OnCheckDisk();
    // The drive's line (which disk it is) on its list entry's tip, and with
    // its path in the details box of the contents view.
    void ShowDriveIdentity(int drive, const std::string& path);
    // What a screen reader says of each segment last handed to the bar.
    std::vector<DrawBarSegmentText> SegmentTexts() const;

    HICON m_hIcon;
    // "PATH: REASON" for each drive of the drive map that did not open.
    std::vector<std::string> m_unopened;
    // Whether each path of the drive map opened, when the list was last made.
    std::map<std::string, bool> m_opens;
    // By path: which disk each listed drive is, looked up with the list.
    std::map<std::string, DriveIdentity> m_identities;
    // The path and drive line of the drive shown, CR LF between; "" where
    // the system tells nothing of it.
    std::string m_driveText;
    CComboBox m_drives;
    CMyDrawBar m_drawBar;
    CMyHistoryBar m_historyBar;
    DrawBarConfig m_drawConfig;
    HistoryBarConfig m_historyConfig;
    std::vector<DrawBarItem> m_barItems;  // the segments last handed to the bar
    bool m_shownRead = false;           // the last read shown succeeded
    bool m_sampleInsteadOfNone = false;  // no drive opened: the sample disk stands in
    bool m_gptView = false;
    bool m_contentsView = false;
    DriveView m_view;  // the drive last read: the rows the bar and the details box show
    std::unique_ptr<DiskEventSource> m_diskEvents;  // null where the window system tells of disks
    // The drive being read in the background, and what the details box and
    // the bar said before it was.
    DriveReads m_reads;
    LatestRequest m_checks;  // the Check Disk item's read
    std::string m_detailsBeforeReading;
    std::vector<DrawBarSegmentText> m_segmentTexts;
};
