// The layer's own message box on Qt, as the Check Disk item shows it: what
// Ctrl+C copies, indented lines that keep their indent where the box wraps
// them, and a box wide enough for its caption.
#include <gtest/gtest.h>

#include <string>

#include "ui/test_input.h"

namespace {

// A check's box: the counts, then each finding indented by two spaces, the
// first one long enough to wrap.
const char kCheckText[] =
    "1 error, 1 warning, 0 notes\n"
    "  error mbr-overlap: partition 1 (LBA 2048 to 409599) overlaps partition 2 (LBA 400000 to 819199), so that "
    "the sectors they share belong to both of them and either one may overwrite the other\n"
    "  warning mbr-alignment: partition 2 does not start on a 1 MiB boundary";

TEST(MessageBox, CtrlCCopiesCaptionTextAndButtonsAsWindowsDoes)
{
    uitest::MessageBoxProbe probe;
    ASSERT_TRUE(uitest::ProbeMessageBox("No problems found.", "Checks of Physical Disk 0", MB_OK | MB_ICONINFORMATION,
                                        &probe));
    EXPECT_EQ(probe.copied,
              "---------------------------\n"
              "Checks of Physical Disk 0\n"
              "---------------------------\n"
              "No problems found.\n"
              "---------------------------\n"
              "OK   \n"
              "---------------------------\n");
    // The text as given, not as the box sets it.
    ASSERT_TRUE(uitest::ProbeMessageBox(kCheckText, "Checks of Physical Disk 0", MB_OK | MB_ICONERROR, &probe));
    EXPECT_NE(probe.copied.find(std::string("\n") + kCheckText + "\n"), std::string::npos) << probe.copied;
}

TEST(MessageBox, WrappedLinesKeepTheirIndent)
{
    uitest::MessageBoxProbe probe;
    ASSERT_TRUE(uitest::ProbeMessageBox(kCheckText, "Checks of Physical Disk 0", MB_OK | MB_ICONERROR, &probe));
    // The counts, the long finding in two lines or more, the short one.
    ASSERT_GE(probe.lineStarts.size(), 4u) << "the long line did not wrap";
    const int left = probe.lineStarts[0];
    for (std::size_t k = 1; k < probe.lineStarts.size(); ++k)
        EXPECT_GE(probe.lineStarts[k], left + 4) << "line " << k << " is not set in by two spaces";
}

// A short text in a box under a long caption: the title bar holds the
// caption beside the window manager's icon and buttons.
TEST(MessageBox, TheBoxIsWideEnoughForItsCaption)
{
    uitest::MessageBoxProbe probe;
    ASSERT_TRUE(uitest::ProbeMessageBox("No problems found.", "Checks of Physical Disk 31 (a caption that goes on)",
                                        MB_OK | MB_ICONINFORMATION, &probe));
    EXPECT_GE(probe.width, probe.captionWidth + 100) << probe.width << " " << probe.captionWidth;
}

}  // namespace
