#include "ui/dialog_labels.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The main window's lower half, laid out as its template lays it out: a
// drop-down list whose template height reaches down past the details
// box's label, the box, and statics that name nothing.
const ControlTemplate kControls[] = {
    {1, ControlKind::ComboBox, "", 81, 161, 112, 55, CBS_DROPDOWNLIST, 0},
    {-1, ControlKind::Static, "Physical Drives &List:", 7, 165, 64, 8, SS_LEFT, 0},
    {2, ControlKind::Edit, "", 81, 185, 236, 70, ES_MULTILINE | ES_READONLY, 0},
    {-1, ControlKind::Static, "Partition Information:", 7, 185, 70, 8, SS_LEFT, 0},
    {3, ControlKind::PushButton, "&Represent", 197, 159, 50, 14, BS_PUSHBUTTON, 0},
    // A bar left of an edit, and a text right of it, name nothing.
    {4, ControlKind::Static, "Draw bar", 7, 270, 60, 20, SS_NOTIFY, 0},
    {5, ControlKind::Edit, "", 81, 270, 100, 20, ES_READONLY, 0},
    {-1, ControlKind::Static, "Right of it", 190, 270, 60, 8, SS_LEFT, 0},
};
const DialogTemplate kTemplate = {100, "Labels", 324, 300, "MS Shell Dlg", 8, 0, 0, kControls, 8};

TEST(DialogLabels, EachListAndEditTakesTheTextToItsLeftNearestItsTop)
{
    struct Case {
        int control;
        int label;
    } cases[] = {{0, 1}, {2, 3}, {4, -1}, {5, -1}, {1, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(LabelOfControl(kTemplate, c.control), c.label) << c.control;
    EXPECT_EQ(LabelOfControl(kTemplate, 8), -1) << "past the end";
}

TEST(DialogLabels, TheSpokenTextLosesTheMnemonicMark)
{
    EXPECT_EQ(SpokenLabelText("Physical Drives &List:"), "Physical Drives List:");
    EXPECT_EQ(SpokenLabelText("Save && Quit&"), "Save & Quit&");
    EXPECT_EQ(SpokenLabelText(nullptr), "");
}

}  // namespace
