// MSAA for the controls the layer paints itself. A described control
// answers WM_GETOBJECT with an IAccessible of its own: a list whose
// children are simple elements (child ids 1..n), named and described from
// the layer's description, asked for again on every call; its parent and
// its place among its siblings come from the system's standard object.
// WinEvents tell a screen reader what changed. oleacc and oleaut32 are
// loaded when a reader first asks.
#include "accessibility.h"

#include <oleacc.h>

#include "system_library.h"
#include "ui/native.h"
#include "wide_text.h"

namespace {

// The list is expanded twice, in the struct below and in the loader's lambda, so a function added
// here is both declared and looked up.
#define OLEACC_CALLS(X) X(CreateStdAccessibleObject) X(LresultFromObject)
struct Oleacc {
    OLEACC_CALLS(SW_DECLARE_SYSTEM_CALL)
};

#define OLEAUT32_CALLS(X) X(SysAllocStringLen) X(VariantInit)
struct Oleaut32 {
    OLEAUT32_CALLS(SW_DECLARE_SYSTEM_CALL)
};

// Null stands for a DLL that cannot be used; HaveAccessibilityDlls tests for it before any
// accessible object is made.
const Oleacc* AccessibilityCalls()
{
    return win32backend::LoadSystemLibraryOnce<Oleacc>(L"oleacc.dll",
                                                       [](Oleacc& api, auto find) { OLEACC_CALLS(SW_FIND_SYSTEM_CALL) });
}

const Oleaut32* AutomationCalls()
{
    return win32backend::LoadSystemLibraryOnce<Oleaut32>(
        L"oleaut32.dll", [](Oleaut32& api, auto find) { OLEAUT32_CALLS(SW_FIND_SYSTEM_CALL) });
}

// No accessible object is made without both DLLs, so its methods call
// through them freely.
bool HaveAccessibilityDlls() { return AccessibilityCalls() != nullptr && AutomationCalls() != nullptr; }
const Oleaut32& Automation() { return *AutomationCalls(); }

// The length is passed along, so the copy does not depend on a terminating null. The caller owns
// the string, which is null when memory runs out; accessible methods hand that ownership on to the
// reader.
BSTR ToBstr(const std::string& text)
{
    const std::wstring wide = win32backend::Wide(text);
    return Automation().SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
}

// What every accessible object here answers alike: COM identity, the
// reference count, and an IDispatch that says nothing (readers call IAccessible
// directly). The last Release deletes the object through its own destructor.
class AccessibleObject : public IAccessible {
public:
    // ---- IUnknown
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        if (out == nullptr)
            return E_POINTER;
        // IAccessible derives from IDispatch and that from IUnknown, in a single line, so one
        // pointer serves all three ids and the object keeps one COM identity.
        if (iid == IID_IUnknown || iid == IID_IDispatch || iid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            // The pointer handed out carries its own reference, which the caller must release.
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(::InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The new count is kept in a local because refs_ is gone once the object has deleted
        // itself.
        const LONG left = ::InterlockedDecrement(&refs_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // ---- IDispatch: readers call the interface directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override
    {
        // A count of 0 says that there is no type information, in keeping with GetTypeInfo's
        // E_NOTIMPL.
        if (count != nullptr)
            *count = 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override
    {
        return E_NOTIMPL;
    }

protected:
    // Protected, so that outside code cannot delete an object others still hold, and virtual, so
    // that the delete in Release also runs the derived destructor, which gives back the system's
    // object.
    virtual ~AccessibleObject() = default;

private:
    // Starts at 1 for whoever creates the object: AnswerGetObject drops that reference once the
    // system has the object.
    LONG refs_ = 1;
};

// Child id n stands for items[n - 1] of the description read during the same call. No item is kept
// between calls, so an id a reader remembers may mean another item, or be refused, after the list
// has changed.
class ControlAccessible final : public AccessibleObject {
public:
    explicit ControlAccessible(HWND window) : window_(window)
    {
        // If the system's object cannot be made, standard_ stays null and the object still works:
        // only the parent and the moves among siblings are then answered with S_FALSE.
        AccessibilityCalls()->CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                        reinterpret_cast<void**>(&standard_));
    }

    // ---- IAccessible
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override
    {
        if (parent == nullptr)
            return E_POINTER;
        *parent = nullptr;
        return standard_ != nullptr ? standard_->get_accParent(parent) : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        // A control that can no longer be described counts as having no children, with S_OK,
        // whereas the calls that go through StartAnswer refuse with E_INVALIDARG.
        AccessibleDescription d;
        if (count == nullptr)
            return E_POINTER;
        *count = Describe(&d) ? static_cast<long>(d.items.size()) : 0;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        AccessibleDescription d;
        long id = 0;
        // StartAnswer also sets *out to null, so the S_FALSE for a valid item comes with no object
        // and the reader goes on using this one with the item's id.
        const HRESULT ready = StartAnswer(child, out, &d, &id);
        if (ready != S_OK)
            return ready;
        // The items are simple elements, reached through this object.
        return id == CHILDID_SELF ? E_INVALIDARG : S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override
    {
        // Text has checked the id against this same description before it calls the lambda, so id
        // - 1 is a valid index.
        return Text(child, name, [](const AccessibleDescription& d, long id) {
            return id == CHILDID_SELF ? d.name : d.items[static_cast<std::size_t>(id - 1)].name;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT, BSTR* value) override
    {
        if (value != nullptr)
            *value = nullptr;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        // The control itself has no description: the empty string becomes S_FALSE in Text.
        return Text(child, description, [](const AccessibleDescription& d, long id) {
            return id == CHILDID_SELF ? std::string() : d.items[static_cast<std::size_t>(id - 1)].description;
        });
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        AccessibleDescription d;
        long id = 0;
        const HRESULT ready = StartAnswer(child, role, &d, &id);
        if (ready != S_OK)
            return ready;
        role->vt = VT_I4;
        role->lVal = id == CHILDID_SELF ? ROLE_SYSTEM_LIST : ROLE_SYSTEM_LISTITEM;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        AccessibleDescription d;
        long id = 0;
        const HRESULT ready = StartAnswer(child, state, &d, &id);
        if (ready != S_OK)
            return ready;
        // GetFocus looks at the calling thread's message queue, so this is true only when the call
        // runs on the thread that owns the window.
        const bool hasFocus = ::GetFocus() == window_;
        long bits = 0;
        // Visibility and the enabled state are the window's, so they are reported alike for the
        // control and for its items.
        if (!::IsWindowVisible(window_))
            bits |= STATE_SYSTEM_INVISIBLE;
        if (!::IsWindowEnabled(window_))
            bits |= STATE_SYSTEM_UNAVAILABLE;
        if (id == CHILDID_SELF) {
            if (::GetWindowLongW(window_, GWL_STYLE) & WS_TABSTOP)
                bits |= STATE_SYSTEM_FOCUSABLE;
            if (hasFocus)
                bits |= STATE_SYSTEM_FOCUSED;
        } else if (d.itemsFocusable) {
            // Selection follows the description's focused item and outlasts the loss of the
            // keyboard focus; STATE_SYSTEM_FOCUSED needs both. With focusedItem 2, child 3 is
            // selected, and focused as well only while the window has the focus.
            bits |= STATE_SYSTEM_FOCUSABLE | STATE_SYSTEM_SELECTABLE;
            if (id - 1 == d.focusedItem)
                bits |= STATE_SYSTEM_SELECTED | (hasFocus ? STATE_SYSTEM_FOCUSED : 0);
        }
        state->vt = VT_I4;
        state->lVal = bits;
        return S_OK;
    }
    // Text properties these controls do not have are answered by NoText: a null string and
    // S_FALSE.
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { return NoText(help); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        if (topic != nullptr)
            *topic = 0;
        return NoText(file);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* shortcut) override { return NoText(shortcut); }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        AccessibleDescription d;
        if (focus == nullptr)
            return E_POINTER;
        // Emptied before the first S_FALSE, so a reader that looks at the variant anyway finds
        // VT_EMPTY.
        Automation().VariantInit(focus);
        if (::GetFocus() != window_ || !Describe(&d))
            return S_FALSE;
        focus->vt = VT_I4;
        // An index outside the list means that the control itself has the focus. With three items,
        // focusedItem 0 gives child 1 and 2 gives child 3, while -1 or 3 gives CHILDID_SELF.
        focus->lVal = d.focusedItem >= 0 && d.focusedItem < static_cast<int>(d.items.size()) ? d.focusedItem + 1
                                                                                            : CHILDID_SELF;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override
    {
        AccessibleDescription d;
        if (selection == nullptr)
            return E_POINTER;
        Automation().VariantInit(selection);
        // Unlike get_accFocus, this does not ask for the keyboard focus, which matches the
        // selected state in get_accState. An index outside the list is no selection here, not the
        // control itself.
        if (!Describe(&d) || !d.itemsFocusable || d.focusedItem < 0 ||
            d.focusedItem >= static_cast<int>(d.items.size()))
            return S_FALSE;
        selection->vt = VT_I4;
        selection->lVal = d.focusedItem + 1;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT, BSTR* action) override { return NoText(action); }
    HRESULT STDMETHODCALLTYPE accSelect(long, VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height, VARIANT child) override
    {
        AccessibleDescription d;
        long id = 0;
        if (x == nullptr || y == nullptr || width == nullptr || height == nullptr)
            return E_POINTER;
        // Describe has to come first, since ChildId checks the id against the number of items just
        // read. On failure the four outputs are left as they were.
        if (!Describe(&d) || !ChildId(child, d, &id))
            return E_INVALIDARG;
        RECT r{};
        if (id == CHILDID_SELF)
            ::GetClientRect(window_, &r);
        else
            r = d.items[static_cast<std::size_t>(id - 1)].bounds;
        // Both rectangles are in client coordinates. Only the corner is converted to the screen,
        // as the size is a plain difference: an item from (10, 20) to (110, 36) is 100 wide and 16
        // high wherever the window stands.
        POINT topLeft{r.left, r.top};
        ::ClientToScreen(window_, &topLeft);
        *x = topLeft.x;
        *y = topLeft.y;
        *width = r.right - r.left;
        *height = r.bottom - r.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        AccessibleDescription d;
        long id = 0;
        const HRESULT ready = StartAnswer(start, end, &d, &id);
        if (ready != S_OK)
            return ready;
        const long count = static_cast<long>(d.items.size());
        // 0 means that there is nowhere to go. It can serve as the marker because item ids start
        // at 1 and no move from an item leads to the control itself.
        long to = 0;
        // From the control, the first and last child are found here, and an empty list gives 0 for
        // both. Any other direction leads to its siblings, which only the system's object knows.
        if (id == CHILDID_SELF) {
            if (direction == NAVDIR_FIRSTCHILD)
                to = count > 0 ? 1 : 0;
            else if (direction == NAVDIR_LASTCHILD)
                to = count;
            else
                return standard_ != nullptr ? standard_->accNavigate(direction, start, end) : S_FALSE;
        } else if (direction == NAVDIR_NEXT || direction == NAVDIR_RIGHT) {
            // Moves stop at the ends and do not wrap: with three items, next from 2 is 3 and next
            // from 3 is 0, thus S_FALSE. Up and down are not handled for items and leave 0 as
            // well.
            to = id < count ? id + 1 : 0;
        } else if (direction == NAVDIR_PREVIOUS || direction == NAVDIR_LEFT) {
            to = id > 1 ? id - 1 : 0;
        }
        if (to == 0)
            return S_FALSE;
        end->vt = VT_I4;
        end->lVal = to;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        AccessibleDescription d;
        if (child == nullptr)
            return E_POINTER;
        Automation().VariantInit(child);
        if (!Describe(&d))
            return S_FALSE;
        // The point arrives in screen coordinates, while the client rectangle and the items'
        // bounds are in client coordinates.
        POINT p{x, y};
        ::ScreenToClient(window_, &p);
        RECT client{};
        ::GetClientRect(window_, &client);
        if (!::PtInRect(&client, p))
            return S_FALSE;
        // The control is the answer for a point in the client area that no item covers. Where
        // bounds overlap, the loop stops at the first item in list order.
        child->vt = VT_I4;
        child->lVal = CHILDID_SELF;
        for (std::size_t i = 0; i < d.items.size(); ++i) {
            if (::PtInRect(&d.items[i].bounds, p)) {
                child->lVal = static_cast<long>(i + 1);
                break;
            }
        }
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT) override { return DISP_E_MEMBERNOTFOUND; }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // Private, so the object can only be created with new and ends through Release, never on the
    // stack.
    ~ControlAccessible() override
    {
        if (standard_ != nullptr)
            standard_->Release();
    }

    // False once the window is gone or says nothing of its own any more.
    bool Describe(AccessibleDescription* d) const
    {
        // A reader may hold this object longer than the window lives, so the handle is tested
        // before the layer is asked about it.
        return ::IsWindow(window_) && layer::DescribeAccessible(window_, d);
    }
    // Accepts VT_I4 ids from 0, the control, up to and including the item count, because items are
    // numbered from 1: with three items, 0 to 3 pass and 4 fails. After a true result any id but 0
    // can index items as id - 1.
    static bool ChildId(const VARIANT& child, const AccessibleDescription& d, long* id)
    {
        if (child.vt != VT_I4 || child.lVal < 0 || child.lVal > static_cast<long>(d.items.size()))
            return false;
        *id = child.lVal;
        return true;
    }
    // VariantInit rather than a clear, because the caller's variant may hold uninitialised memory
    // that must not be freed. The template beside it covers strings and interface pointers.
    static void Empty(VARIANT* out) { Automation().VariantInit(out); }
    template <typename T>
    static void Empty(T** out)
    {
        *out = nullptr;
    }
    // Readies an answer about one child: empties it and reads the
    // description. Anything but S_OK is already the call's answer.
    template <typename Out>
    HRESULT StartAnswer(const VARIANT& child, Out* out, AccessibleDescription* d, long* id) const
    {
        if (out == nullptr)
            return E_POINTER;
        // The output is emptied before the checks that can fail, so a refused call leaves no stray
        // pointer or variant behind. The id is checked last because it needs the description.
        Empty(out);
        if (!Describe(d) || !ChildId(child, *d, id))
            return E_INVALIDARG;
        return S_OK;
    }
    // Shared by the name and the description: pick chooses the text from the description and an id
    // already checked. Empty text gives S_FALSE with a null string, so a reader can tell nothing
    // to say from a string.
    template <typename Pick>
    HRESULT Text(const VARIANT& child, BSTR* out, Pick pick) const
    {
        AccessibleDescription d;
        long id = 0;
        const HRESULT ready = StartAnswer(child, out, &d, &id);
        if (ready != S_OK)
            return ready;
        const std::string text = pick(d, id);
        if (text.empty())
            return S_FALSE;
        *out = ToBstr(text);
        return *out != nullptr ? S_OK : E_OUTOFMEMORY;
    }
    // Accepts a null pointer, unlike the calls that go through StartAnswer, which answer it with
    // E_POINTER.
    static HRESULT NoText(BSTR* out)
    {
        if (out != nullptr)
            *out = nullptr;
        return S_FALSE;
    }

    // Not owned: the window can be destroyed while readers still hold this object.
    HWND window_;
    // A reference of this object's own, released in the destructor; null when the system's object
    // could not be made.
    IAccessible* standard_ = nullptr;
};


// A drop-down list whose entries have tips: the system's own object says
// everything, and the box's description is the tip of its selection, which
// a reader reads after the box's name and value (Qt's box says the same).
class TippedComboAccessible final : public AccessibleObject {
public:
    // Takes over the caller's reference without an AddRef, and the destructor releases it. The
    // pointer must not be null, since the methods call through it unchecked; NewControlAccessible
    // sees to that.
    TippedComboAccessible(HWND window, IAccessible* standard) : window_(window), standard_(standard) {}

    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* description) override
    {
        if (description == nullptr)
            return E_POINTER;
        // The tip is looked up on each call, so it follows the selection. A question about a
        // child, a window that is gone or a selection without a tip falls through to the system's
        // answer.
        if (child.vt == VT_I4 && child.lVal == CHILDID_SELF && ::IsWindow(window_)) {
            const std::string tip = SelectionTip(window_);
            if (!tip.empty()) {
                *description = ToBstr(tip);
                return *description != nullptr ? S_OK : E_OUTOFMEMORY;
            }
        }
        return standard_->get_accDescription(child, description);
    }

    // From here on calls are passed through as they come, null pointers and child ids included, so
    // results and errors are those of the system's object.
    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** out) override { return standard_->get_accParent(out); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override { return standard_->get_accChildCount(count); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT child, IDispatch** out) override
    {
        return standard_->get_accChild(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* out) override { return standard_->get_accName(child, out); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* out) override
    {
        return standard_->get_accValue(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* out) override
    {
        return standard_->get_accRole(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* out) override
    {
        return standard_->get_accState(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT child, BSTR* out) override { return standard_->get_accHelp(child, out); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT child, long* topic) override
    {
        return standard_->get_accHelpTopic(file, child, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT child, BSTR* out) override
    {
        return standard_->get_accKeyboardShortcut(child, out);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* out) override { return standard_->get_accFocus(out); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* out) override { return standard_->get_accSelection(out); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* out) override
    {
        return standard_->get_accDefaultAction(child, out);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* x, long* y, long* width, long* height, VARIANT child) override
    {
        return standard_->accLocation(x, y, width, height, child);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        return standard_->accHitTest(x, y, child);
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override { return standard_->accDoDefaultAction(child); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT child, BSTR name) override { return standard_->put_accName(child, name); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT child, BSTR value) override
    {
        return standard_->put_accValue(child, value);
    }

    // Static, because NewControlAccessible must ask for the tip before it knows whether an object
    // is worth making.
    static std::string SelectionTip(HWND window)
    {
        // Room for 15 characters and the null. A longer class name is cut short, but at 15
        // characters it still cannot equal the 8 of "ComboBox". The class is checked first because
        // a window that does not know CB_GETCURSEL commonly answers 0, which would pass for the
        // first entry.
        wchar_t className[16] = {};
        if (::GetClassNameW(window, className, 16) == 0 || ::lstrcmpiW(className, L"ComboBox") != 0)
            return "";
        const LRESULT selected = ::SendMessageW(window, CB_GETCURSEL, 0, 0);
        // With nothing selected the box answers CB_ERR, which is -1, and the tip is empty.
        return selected >= 0 ? native::ComboItemTip(window, static_cast<int>(selected)) : std::string();
    }

private:
    ~TippedComboAccessible() override { standard_->Release(); }

    HWND window_;
    // The reference taken over in the constructor; never null.
    IAccessible* standard_;
};

}  // namespace

namespace win32backend {

// Picks the object for a window: one built from the layer's description if there is one, a wrapper
// around the system's for a combo box with a tip, else null. The caller gets the only reference
// and must release it.
IAccessible* NewControlAccessible(HWND window)
{
    // Checked before anything is created, since ControlAccessible's constructor and the methods of
    // both classes use the DLLs' functions without a test.
    if (!HaveAccessibilityDlls())
        return nullptr;
    AccessibleDescription d;
    if (!layer::DescribeAccessible(window, &d)) {
        // Only a box whose selection has a tip says more than the system's object.
        if (TippedComboAccessible::SelectionTip(window).empty())
            return nullptr;
        IAccessible* standard = nullptr;
        if (FAILED(AccessibilityCalls()->CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible),
                                                                   reinterpret_cast<void**>(&standard))) ||
            standard == nullptr)
            return nullptr;
        // The wrapper now owns the reference to standard, so it is not released here.
        return new TippedComboAccessible(window, standard);
    }
    return new ControlAccessible(window);
}

// True means that *result holds the reply to WM_GETOBJECT. False leaves *result untouched: the
// request was for another part of the window, or there is no object of the layer's own to give.
bool AnswerGetObject(HWND window, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    // The object id is a 32-bit value and OBJID_CLIENT is negative, so in a 64-bit program lParam
    // is cut to a LONG; otherwise an id that was not sign-extended would fail to match.
    if (static_cast<LONG>(lParam) != OBJID_CLIENT)
        return false;
    IAccessible* object = NewControlAccessible(window);
    if (object == nullptr)
        return false;
    *result = AccessibilityCalls()->LresultFromObject(__uuidof(IAccessible), wParam, object);
    // LresultFromObject takes the references it needs itself, so the creator's is dropped here;
    // keeping it would leak one object for each request.
    object->Release();
    return true;
}

}  // namespace win32backend

namespace native {

// Takes an index counted from 0, with a negative one for the control itself: item 0 is announced
// as child 1, the same numbering get_accFocus answers with.
void NotifyAccessibleFocus(HWND window, int item)
{
    // Child ids count from 1; CHILDID_SELF (0) is the control itself.
    ::NotifyWinEvent(EVENT_OBJECT_FOCUS, window, OBJID_CLIENT, item >= 0 ? item + 1 : CHILDID_SELF);
}

// Belongs after the control has its new items: a reader may ask back as soon as it hears the
// event, and the answers describe the control as it is at that moment.
void NotifyAccessibleItemsChanged(HWND window)
{
    ::NotifyWinEvent(EVENT_OBJECT_REORDER, window, OBJID_CLIENT, CHILDID_SELF);
}

}  // namespace native
