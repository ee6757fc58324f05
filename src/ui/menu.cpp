// Menus kept by the layer: each window's system menu, which the backend
// shows and whose choice comes back as WM_SYSCOMMAND.
#include "ui/menu.h"

#include <map>
#include <memory>

#include "ui/native.h"
#include "ui/wnd.h"

namespace {

struct MenuData {
    std::vector<MenuItem> items;
    HWND window = nullptr;  // whose system menu this is
};

// Menus by handle; a handle is the address of its data.
std::map<HMENU, std::unique_ptr<MenuData>>& Menus()
{
    static std::map<HMENU, std::unique_ptr<MenuData>> map;
    return map;
}

// Each window's system menu object, created on first request.
std::map<HWND, std::unique_ptr<CMenu>>& SystemMenus()
{
    static std::map<HWND, std::unique_ptr<CMenu>> map;
    return map;
}

MenuData* Data(HMENU menu)
{
    auto it = Menus().find(menu);
    return it == Menus().end() ? nullptr : it->second.get();
}

HMENU NewMenu()
{
    auto data = std::make_unique<MenuData>();
    HMENU handle = reinterpret_cast<HMENU>(data.get());
    Menus()[handle] = std::move(data);
    return handle;
}

// A modal dialog frame's system menu has Move and Close; only Close means
// anything where the window manager moves windows.
void FillStandardItems(MenuData& data)
{
    data.items.clear();
    data.items.push_back({MF_STRING, SC_CLOSE, "&Close\tAlt+F4"});
}

}  // namespace

void ForgetSystemMenu(HWND window)
{
    auto it = SystemMenus().find(window);
    if (it == SystemMenus().end())
        return;
    Menus().erase(it->second->m_hMenu);
    SystemMenus().erase(it);
}

BOOL CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    MenuData* data = Data(m_hMenu);
    if (data == nullptr)
        return FALSE;
    MenuItem item{flags, static_cast<UINT>(id), (flags & MF_SEPARATOR) || text == nullptr ? "" : text};
    // A window system with a system menu of its own shows the item there.
    if (data->window != nullptr && !native::AppendSystemMenuItem(data->window, item))
        return FALSE;
    data->items.push_back(std::move(item));
    return TRUE;
}

UINT CMenu::CheckMenuItem(UINT id, UINT check)
{
    MenuData* data = Data(m_hMenu);
    if (data == nullptr)
        return static_cast<UINT>(-1);
    for (MenuItem& item : data->items) {
        if ((item.flags & MF_SEPARATOR) || item.id != id)
            continue;
        const UINT before = item.flags & MF_CHECKED;
        item.flags = (item.flags & ~MF_CHECKED) | (check & MF_CHECKED);
        if (data->window != nullptr)
            native::CheckSystemMenuItem(data->window, id, (check & MF_CHECKED) != 0);
        return before;
    }
    return static_cast<UINT>(-1);
}

std::vector<MenuItem> CMenu::Items() const
{
    MenuData* data = Data(m_hMenu);
    return data == nullptr ? std::vector<MenuItem>{} : data->items;
}

CMenu* CWnd::GetSystemMenu(BOOL revert) const
{
    if (!native::IsWindow(m_hWnd) || !(native::GetStyle(m_hWnd) & WS_SYSMENU))
        return nullptr;
    std::unique_ptr<CMenu>& menu = SystemMenus()[m_hWnd];
    if (!menu) {
        menu = std::make_unique<CMenu>();
        menu->m_hMenu = NewMenu();
        Data(menu->m_hMenu)->window = m_hWnd;
        FillStandardItems(*Data(menu->m_hMenu));
    } else if (revert) {
        FillStandardItems(*Data(menu->m_hMenu));
        native::RevertSystemMenu(m_hWnd);
    }
    return menu.get();
}

std::vector<MenuItem> layer::SystemMenuItems(HWND window) { return ::SystemMenuItems(window); }

std::vector<MenuItem> SystemMenuItems(HWND window)
{
    auto it = SystemMenus().find(window);
    if (it != SystemMenus().end())
        return it->second->Items();
    // A window whose menu nobody asked for still has the standard one.
    if (native::IsWindow(window) && (native::GetStyle(window) & WS_SYSMENU)) {
        MenuData standard;
        FillStandardItems(standard);
        return standard.items;
    }
    return {};
}
