// The program's resources by id: dialog templates, icons and strings.
#include <map>

#include "ui/dialog_template.h"
#include "ui/icon.h"
#include "ui/native.h"
#include "ui/string_table.h"

namespace {

std::map<int, const DialogTemplate*>& Templates()
{
    static std::map<int, const DialogTemplate*> map;
    return map;
}

std::map<int, const IconImage*>& Icons()
{
    static std::map<int, const IconImage*> map;
    return map;
}

std::map<int, const char*>& Strings()
{
    static std::map<int, const char*> map;
    return map;
}

}  // namespace

void RegisterDialogTemplate(const DialogTemplate* dialogTemplate)
{
    if (dialogTemplate != nullptr)
        Templates()[dialogTemplate->id] = dialogTemplate;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    auto it = Templates().find(id);
    return it == Templates().end() ? nullptr : it->second;
}

void RegisterIcon(int id, const IconImage* image)
{
    if (image != nullptr)
        Icons()[id] = image;
}

// The module's own icon first, where the platform keeps one (so that the
// resource script is what shows); else the window system makes the handle
// of the registered image, once per image.
HICON ui::LoadIcon(int id)
{
    if (HICON icon = native::LoadModuleIcon(id))
        return icon;
    auto it = Icons().find(id);
    return it == Icons().end() ? nullptr : native::IconHandle(it->second);
}

const IconImage* IconImageFromHandle(HICON icon)
{
    if (icon == nullptr)
        return nullptr;
    for (const auto& [id, image] : Icons())
        if (native::IconHandle(image) == icon)
            return image;
    return nullptr;
}

void RegisterString(int id, const char* text)
{
    if (text != nullptr)
        Strings()[id] = text;
}

bool LoadStringResource(int id, std::string* out)
{
    std::string text;
    if (native::LoadModuleString(id, &text)) {
        if (out != nullptr)
            *out = text;
        return true;
    }
    auto it = Strings().find(id);
    if (out != nullptr)
        *out = it == Strings().end() ? std::string() : std::string(it->second);
    return it != Strings().end();
}

HICON layer::LoadIcon(int id) { return ui::LoadIcon(id); }
const IconImage* layer::IconImageOf(HICON icon) { return IconImageFromHandle(icon); }
