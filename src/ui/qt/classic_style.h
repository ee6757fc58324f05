// The classic window look over Qt's Fusion style, and the keyboard cues of
// Windows: access keys underlined only while Alt is held (or in a menu
// opened from the keyboard), the focus of a push button shown as a dotted
// rectangle only once the keyboard has moved the focus.
#pragma once

#include <QProxyStyle>

namespace qtbackend {

// A widget with this property set true underlines its access keys (a menu
// opened from the keyboard).
inline constexpr char kKeyboardCuesProperty[] = "slicewatcherKeyboardCues";

class ClassicStyle : public QProxyStyle {
public:
    ClassicStyle();
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override;
};

// Follows the Alt key for the style, application-wide; once, at start.
void WatchAltKey();

}  // namespace qtbackend
