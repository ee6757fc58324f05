// The program's resources: the ids of its dialogs, controls, icon, strings
// and menu command, the string table, and both dialog templates.
#pragma once

// Dialogs.
inline constexpr int IDD_ABOUTBOX = 100;
inline constexpr int IDD_MAIN = 102;

// Strings.
inline constexpr int IDS_ABOUTBOX = 101;
inline constexpr int IDS_GPTVIEW = 103;
inline constexpr int IDS_CHECKDISK = 104;
inline constexpr int IDS_OPENIMAGE = 105;
inline constexpr int IDS_CONTENTSVIEW = 106;
inline constexpr int IDS_CLOSEIMAGE = 107;

// The program's icon as the desktop shows the file (Explorer, the Start
// menu, Apps & Features): the first icon of the module, in every size the
// desktop asks for. Only the Windows resource script holds it.
inline constexpr int IDR_MAINFRAME = 128;
// The dialogs' icon, also the About dialog's picture: the hand-drawn
// 32-pixel map.
inline constexpr int IDI_MAIN = 129;

// Controls of the main dialog, and the About dialog's version line.
inline constexpr int IDC_DRAWBAR = 1000;
inline constexpr int IDC_HISTORYBAR = 1001;
inline constexpr int IDC_DRIVES = 1002;
inline constexpr int IDC_REPRESENT = 1003;
inline constexpr int IDC_PARTINFO = 1004;
inline constexpr int IDC_ABOUT = 1005;
inline constexpr int IDC_VERSION = 1006;

// The items of the window menu. Menu commands of the system menu keep their
// low four bits free, so they are multiples of 16.
inline constexpr unsigned IDM_ABOUTBOX = 0x0010;
inline constexpr unsigned IDM_GPTVIEW = 0x0020;
// The Check Disk item beside them: a box with the shown drive's findings.
inline constexpr unsigned IDM_CHECKDISK = 0x0030;
// The Open Image item: an image file becomes the next drive.
inline constexpr unsigned IDM_OPENIMAGE = 0x0040;
// The contents view's switch, after the GPT view's: what each partition
// holds, and the unallocated space as segments of its own.
inline constexpr unsigned IDM_CONTENTSVIEW = 0x0050;
// The Close Image item: the image shown leaves the drive list.
inline constexpr unsigned IDM_CLOSEIMAGE = 0x0060;

struct DialogTemplate;

// The About dialog and the main dialog, in dialog units.
extern const DialogTemplate kAboutDialogTemplate;
extern const DialogTemplate kMainDialogTemplate;

// Registers the dialog templates, the icon and the string table with the
// window layer, where dialogs, LoadIcon and LoadStringResource find them.
// Safe to call more than once.
void RegisterAppResources();
