// The label that names a control for a screen reader. A drop-down list or
// an edit shows no caption of its own; the dialog puts a static text beside
// it ("Physical Drives List:"), and a reader says that text when the
// control gets the focus, as sighted users read it.
#pragma once

#include <string>

#include "ui/dialog_template.h"

// The index in the template of the static text that labels control
// `index`, or -1 when it has none (or names itself: a button, a static).
// The label is a text static wholly to the control's left whose top lies
// within the control's height; of several, the one whose top is nearest the
// control's top, then the nearest to its left edge.
int LabelOfControl(const DialogTemplate& dialogTemplate, int index);

// A label's text as spoken: without the '&' that marks a mnemonic ("&&"
// stays one '&').
std::string SpokenLabelText(const char* text);
