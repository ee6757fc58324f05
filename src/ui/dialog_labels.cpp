/*
 * Names a control from the static text beside it, working from the template's positions alone, so
 * no window need exist. LabelOfControl picks the static, and ControlLabel passes its text through
 * SpokenLabelText, or gives an empty string when there is none.
 */
#include "ui/dialog_labels.h"

#include "ui/native.h"

namespace {

bool NeedsLabel(ControlKind kind) { return kind == ControlKind::ComboBox || kind == ControlKind::Edit; }

// A static that shows text: not an icon, and not a surface that paints
// itself and takes the pointer (the bars are statics with SS_NOTIFY).
bool IsTextStatic(const ControlTemplate& c)
{
    return c.kind == ControlKind::Static && (c.style & SS_NOTIFY) == 0 && c.text != nullptr && c.text[0] != '\0';
}

}  // namespace

int LabelOfControl(const DialogTemplate& t, int index)
{
    if (t.controls == nullptr || index < 0 || index >= t.controlCount || !NeedsLabel(t.controls[index].kind))
        return -1;
    const ControlTemplate& control = t.controls[index];
    int best = -1;
    for (int k = 0; k < t.controlCount; ++k) {
        const ControlTemplate& label = t.controls[k];
        if (k == index || !IsTextStatic(label) || label.x + label.cx > control.x || label.y < control.y ||
            label.y >= control.y + control.cy)
            continue;
        if (best >= 0) {
            const ControlTemplate& held = t.controls[best];
            const int rise = label.y - control.y, heldRise = held.y - control.y;
            // Neither rise is negative, as labels above the control's top were passed over. With
            // equal tops, one ending at x 60 replaces one ending at 40; with equal right edges the
            // earlier in the template stays.
            if (rise > heldRise || (rise == heldRise && label.x + label.cx <= held.x + held.cx))
                continue;
        }
        best = k;
    }
    return best;
}

std::string SpokenLabelText(const char* text)
{
    std::string spoken;
    for (const char* p = text != nullptr ? text : ""; *p != '\0'; ++p) {
        // The char after '&' is added unexamined, so "&&" gives one '&'. A final '&' marks nothing
        // and is kept.
        if (*p == '&' && p[1] != '\0')
            ++p;
        spoken += *p;
    }
    return spoken;
}

std::string layer::ControlLabel(const DialogTemplate& t, int index)
{
    const int label = LabelOfControl(t, index);
    return label < 0 ? std::string() : SpokenLabelText(t.controls[label].text);
}
