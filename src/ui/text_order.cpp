// Case-insensitive ordering of list texts.
#include "ui/text_order.h"

#include <cctype>

int CompareListText(const std::string& a, const std::string& b)
{
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        // The cast matters: tolower is undefined for negative values, which UTF-8 bytes above 0x7F
        // can be as plain char.
        int ca = std::tolower(static_cast<unsigned char>(a[i]));
        int cb = std::tolower(static_cast<unsigned char>(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    // One text starts the other: the shorter sorts first.
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

std::size_t SortedInsertPosition(const std::vector<std::string>& sorted, const std::string& text)
{
    std::size_t position = 0;
    // Equal texts are stepped over, so duplicates keep their order of arrival.
    while (position < sorted.size() && CompareListText(sorted[position], text) <= 0)
        ++position;
    return position;
}
