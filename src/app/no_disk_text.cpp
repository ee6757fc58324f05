/*
 * Joins a heading, the reasons and any advice into one text ending in a question.
 */
#include "app/no_disk_text.h"

#include "disk/open_error.h"

std::string NoDiskText(const std::vector<std::string>& reasons, bool systemDrives)
{
    std::string text = reasons.empty() ? "No disk was found." : "No disk could be opened:\n";
    // The heading's own line feed and the first one added here leave a blank line between.
    for (const std::string& reason : reasons)
        text += "\n" + reason;
    const std::string advice = NoDiskAdvice(systemDrives);
    if (!advice.empty())
        text += "\n\n" + advice;
    text += "\n\nShow the built-in sample disk?";
    return text;
}
