// Linux: the message alone, as the window has always said it.
#include "app/drive_box_text.h"

std::string DriveBoxText(const std::string&, const std::string& message, int)
{
    return message;
}
