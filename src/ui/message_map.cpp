// Looking messages up in a class's message map and its bases' maps.
#include "ui/message_map.h"

namespace {

bool RowTakes(const MessageMapEntry& row, UINT message, WPARAM wParam)
{
    if (row.message != message)
        return false;
    if (message == WM_COMMAND)
        return row.code == HIWORD(wParam) && row.id == LOWORD(wParam);
    if (message == kReflectedCommand)
        return row.code == HIWORD(wParam);
    return true;
}

}  // namespace

const CRuntimeClass* CCmdTarget::GetThisClass()
{
    static const CRuntimeClass info = {"CCmdTarget", nullptr};
    return &info;
}

const MessageMap* CCmdTarget::GetThisMessageMap()
{
    static const MessageMapEntry entries[] = {{0, 0, 0, nullptr}};
    static const MessageMap map = {nullptr, entries};
    return &map;
}

const MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

const MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message, WPARAM wParam) const
{
    // Maps chain through their base classes up to the root, whose base is
    // nullptr; a class hierarchy is only a few levels deep.
    for (const MessageMap* map = GetMessageMap(); map != nullptr; map = map->base ? map->base() : nullptr) {
        for (const MessageMapEntry* row = map->entries; row->handler != nullptr; ++row)
            if (RowTakes(*row, message, wParam))
                return row;
    }
    return nullptr;
}

bool CCmdTarget::RunMessageMap(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    const MessageMapEntry* row = FindMessageEntry(message, wParam);
    if (row == nullptr)
        return false;
    LRESULT r = row->handler(*this, wParam, lParam);
    if (result != nullptr)
        *result = r;
    return true;
}
