// CSlicewatcherDlg: the main window. It lists the drives, shows the chosen
// drive's partitions on the partition bar above the colour legend, and the
// details of the partition under the pointer in a read-only text box. The
// partitions are those of the MBR and EBR chains or, in the GPT view (a
// check item of the window menu), those of a disk's GUID partition table.
#pragma once

#include <string>
#include <vector>

#include "controls/draw_bar.h"
#include "app/drive_report.h"
#include "controls/history_bar.h"
#include "partition/partition_table_reader.h"
#include "ui/controls.h"
#include "ui/dialog.h"

// Messages the dialog answers: the partition bar reports the segment under
// the pointer with WM_USER_HOVER; WM_USER_SELECT puts a partition's name
// into the caption for any sender (the bar's click message is left off).
inline constexpr UINT WM_USER_SELECT = WM_USER + 1;
inline constexpr UINT WM_USER_HOVER = WM_USER + 2;

class CSlicewatcherDlg : public CDialog {
public:
    explicit CSlicewatcherDlg(CWnd* parent = nullptr);
    ~CSlicewatcherDlg() override;

    // Whether dialogs constructed from now on start in the GPT view (--gpt).
    static void SetGptViewAtStart(bool on);

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnSysCommand(UINT id, LPARAM lParam);
    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnAbout();
    // Reads the selected drive and shows it: the Represent button and a
    // change of the drive list's selection.
    void OnRepresent();
    LRESULT OnHoverPartition(WPARAM index, LPARAM);
    LRESULT OnSelectPartition(WPARAM index, LPARAM);

    DECLARE_MESSAGE_MAP()

private:
    void EnumeratePhysicalDrives();
    // When no drive opened: says why and what would open one, and shows the
    // sample disk instead if the user wants it. True when it does.
    bool OfferSampleDisk();
    void SetupBars();
    void ShowError(const char* text);
    // Turns the GPT view on or off, checks the menu item to match and
    // represents the current drive again.
    void SetGptView(bool on);
    // The Check Disk item: a box with the findings of the drive selected.
    void OnCheckDisk();
    // The number of records the current view shows: MBR records or GPT entries.
    std::size_t RecordCount() const;
    // What a screen reader says of each segment last handed to the bar.
    std::vector<DrawBarSegmentText> SegmentTexts() const;

    HICON m_hIcon;
    // "PATH: REASON" for each drive of the drive map that did not open.
    std::vector<std::string> m_unopened;
    CComboBox m_drives;
    CMyDrawBar m_drawBar;
    CMyHistoryBar m_historyBar;
    DrawBarConfig m_drawConfig;
    HistoryBarConfig m_historyConfig;
    std::vector<DrawBarItem> m_barItems;  // the segments last handed to the bar
    PartitionTableReader m_reader;
    bool m_gptView = false;
    std::uint32_t m_sectorSize = kSectorSize;  // the unit of the last drive read
    DriveTables m_tables;  // the GPT view's table, when the last drive read had one
};
