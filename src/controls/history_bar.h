// CMyHistoryBar: the legend, a static control that paints a grid of colour
// swatches, each followed by its "(%02X) %s" label. A screen reader reads
// it as a list of its rows, each named by its label and its colour.
#pragma once

#include <list>
#include <string>

#include "controls/history_bar_layout.h"
#include "ui/controls.h"

// Filled by the owner and shared through a pointer the legend keeps for
// its whole life. Fields in this order; Init replaces zero fields with the
// defaults noted.
struct HistoryBarConfig {
    const char* fontFace;  // "Arial"
    int fontPointSize;     // tenths of a point: 80
    int columns;           // entries per row: 3
    // The lengths below are pixels at 96 DPI, scaled to the window's DPI
    // when the legend draws.
    int columnWidth;       // pixels after each label's start before the next swatch: 120
    int swatchHeight;      // 10
    int swatchWidth;       // 10
    int leftMargin;        // x of each row's first swatch: 3
    int topMargin;         // y of the first row: 3
    int rowGap;            // pixels between rows beyond swatchHeight: 5
    COLORREF background;   // 0xFFFFFF
    COLORREF otherColor;   // not read by the legend; kept here by the owner
    bool initialized;      // set by Init, cleared by the constructor
};

class CMyHistoryBar : public CStatic {
    DECLARE_DYNAMIC(CMyHistoryBar)

public:
    // Keeps config, which must outlive the legend, and marks it not
    // initialised.
    explicit CMyHistoryBar(HistoryBarConfig* config);
    ~CMyHistoryBar() override;

    // Replaces the entries with copies of the array, in order. Does not
    // repaint.
    void SetEntries(const HistoryBarItem* items, unsigned count);
    // Applies the defaults and marks the configuration initialised.
    bool Init();

    const std::list<HistoryBarItem>& Entries() const { return entries; }

    // The legend's name for a screen reader; its window text until set.
    void SetAccessibleName(const std::string& name) { accessibleName = name; }
    bool DescribeAccessible(AccessibleDescription* out) const override;

protected:
    void OnPaint();

    DECLARE_MESSAGE_MAP()

private:
    // The configuration's measures at the window's DPI.
    LegendMetrics Metrics() const;

    HistoryBarConfig* config;
    std::list<HistoryBarItem> entries;
    std::string accessibleName;
};

// A legend row as a screen reader names it: its label, then its colour in
// words: "(07) Installable File System (NTFS, HPFS), colour red".
std::string LegendRowName(const HistoryBarItem& item);
