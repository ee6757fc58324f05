// Windows: the drive's path, the message and the system's reason.
#include "app/drive_box_text.h"

#include "disk/open_error.h"

std::string DriveBoxText(const std::string& path, const std::string& message, int osError)
{
    std::string text = path + ": " + message;
    if (osError != 0)
        text += " (" + OpenErrorText(osError) + ")";
    return text;
}
