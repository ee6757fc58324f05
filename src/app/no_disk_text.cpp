/*
 * Joins a heading, the reasons, the advice and a closing question into one text.
 */
#include "app/no_disk_text.h"

#include "disk/open_error.h"

std::string NoDiskText(const std::vector<std::string>& reasons)
{
    std::string text = reasons.empty() ? "No disk was found." : "No disk could be opened:\n";
    // With the heading's own line feed, the first one here leaves a blank line.
    for (const std::string& reason : reasons)
        text += "\n" + reason;
    text += "\n\n";
    text += NoDiskAdvice();
    text += "\n\nShow the built-in sample disk?";
    return text;
}
