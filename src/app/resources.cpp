// The resource script: the string table and both dialog templates, and the
// registration of them and of the icon with the window layer.
#include "app/resources.h"

#include "app/main_icon.h"
#include "ui/dialog_template.h"
#include "ui/string_table.h"
#include "ui/window_types.h"

namespace {

// Both bars are plain statics that draw themselves; SS_NOTIFY lets the
// partition bar hear its own clicks, the sunken double frame sets them off.
constexpr std::uint32_t kBarStyle = SS_LEFTNOWORDWRAP | SS_NOTIFY | WS_BORDER | WS_GROUP;
constexpr std::uint32_t kBarExStyle = WS_EX_CLIENTEDGE | WS_EX_DLGMODALFRAME;

// Tab order is array order: Exit first, so that it takes the focus at start.
// The partition bar is a tab stop after the drive list, so that the keys
// reach the segments of the drive just chosen; nothing overlaps it, so its
// place in the array changes nothing that is drawn.
const ControlTemplate kMainControls[] = {
    {IDOK, ControlKind::DefPushButton, "E&xit", 81, 261, 50, 16, BS_DEFPUSHBUTTON | WS_TABSTOP, 0},
    {IDC_ABOUT, ControlKind::PushButton, "&About", 7, 261, 50, 16, BS_PUSHBUTTON | WS_TABSTOP, 0},
    {IDC_HISTORYBAR, ControlKind::Static, "History bar", 7, 69, 310, 87, kBarStyle, kBarExStyle},
    {IDC_DRIVES, ControlKind::ComboBox, "", 81, 161, 112, 55,
     CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL | WS_TABSTOP, 0},
    {IDC_STATIC, ControlKind::Static, "Physical Drives List:", 7, 165, 64, 8, SS_LEFT | WS_GROUP, 0},
    {IDC_DRAWBAR, ControlKind::Static, "Draw bar", 7, 7, 310, 57, kBarStyle | WS_TABSTOP, kBarExStyle},
    {IDC_REPRESENT, ControlKind::PushButton, "&Represent", 197, 159, 50, 14,
     BS_PUSHBUTTON | BS_FLAT | WS_TABSTOP, WS_EX_STATICEDGE},
    {IDC_PARTINFO, ControlKind::Edit, "", 81, 185, 236, 70,
     ES_MULTILINE | ES_AUTOHSCROLL | ES_READONLY | WS_BORDER | WS_TABSTOP, WS_EX_DLGMODALFRAME},
    {IDC_STATIC, ControlKind::Static, "Partition Information:", 7, 185, 70, 8, SS_LEFT | WS_GROUP, 0},
};

const ControlTemplate kAboutControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 11, 12, 21, 20, SS_ICON, 0, IDI_MAIN},
    // Replaced by the full version text when the dialog opens.
    {IDC_VERSION, ControlKind::Static, "Slicewatcher Version 1.0", 40, 10, 119, 8,
     SS_LEFT | SS_NOPREFIX | WS_GROUP, 0},
    {IDC_STATIC, ControlKind::Static, "Reads MBR and EBR partition tables; never writes a disk.",
     43, 24, 212, 8, SS_LEFT | WS_GROUP, 0},
    {IDOK, ControlKind::DefPushButton, "OK", 205, 7, 50, 16, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP,
     0},
};

constexpr std::uint32_t kDialogStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT |
                                       DS_FIXEDSYS;

template <typename T, int N>
constexpr int CountOf(const T (&)[N])
{
    return N;
}

}  // namespace

const DialogTemplate kAboutDialogTemplate = {
    IDD_ABOUTBOX, "About Slicewatcher", 262, 50, "MS Shell Dlg", 8, kDialogStyle, 0,
    kAboutControls, CountOf(kAboutControls),
};

const DialogTemplate kMainDialogTemplate = {
    IDD_MAIN, "Slicewatcher", 324, 284, "MS Shell Dlg", 8, kDialogStyle | WS_VISIBLE, WS_EX_APPWINDOW,
    kMainControls, CountOf(kMainControls),
};

void RegisterAppResources()
{
    RegisterDialogTemplate(&kAboutDialogTemplate);
    RegisterDialogTemplate(&kMainDialogTemplate);
    RegisterString(IDS_ABOUTBOX, "&About Slicewatcher...");
    RegisterString(IDS_GPTVIEW, "Show &GPT Partitions");
    // T: C is the system menu's Close.
    RegisterString(IDS_CONTENTSVIEW, "Show Con&tents");
    // K: C is the system menu's Close.
    RegisterString(IDS_CHECKDISK, "Chec&k Disk...");
    RegisterString(IDS_OPENIMAGE, "&Open Image...");
    // I: C is the system menu's Close.
    RegisterString(IDS_CLOSEIMAGE, "Close &Image");
    RegisterMainIcon();
}
