// Writing DLGTEMPLATEEX and DLGITEMTEMPLATEEX records word by word, texts
// in UTF-16 as the dialog manager reads them.
#include "dialog_template_ex.h"

#include <string>

#include "wide_text.h"

namespace win32backend {

namespace {

// The predefined classes by their atoms, as resource compilers write them.
constexpr WORD kButtonAtom = 0x0080;
constexpr WORD kEditAtom = 0x0081;
constexpr WORD kStaticAtom = 0x0082;
constexpr WORD kComboBoxAtom = 0x0085;

class TemplateWriter {
public:
    void Word(WORD w) { words_.push_back(w); }
    void Dword(DWORD d)
    {
        Word(static_cast<WORD>(d & 0xFFFF));
        Word(static_cast<WORD>(d >> 16));
    }
    // A text of the layer (UTF-8), as UTF-16 with its terminator.
    void Text(const char* text)
    {
        for (wchar_t c : Wide(text != nullptr ? text : ""))
            if (c != L'\0')
                Word(static_cast<WORD>(c));
        Word(0);
    }
    void AlignToDword()
    {
        if (words_.size() % 2 != 0)
            Word(0);
    }
    std::vector<WORD> Take() { return std::move(words_); }

private:
    std::vector<WORD> words_;
};

WORD ClassAtom(ControlKind kind)
{
    switch (kind) {
    case ControlKind::PushButton:
    case ControlKind::DefPushButton:
        return kButtonAtom;
    case ControlKind::ComboBox:
        return kComboBoxAtom;
    case ControlKind::Edit:
        return kEditAtom;
    case ControlKind::Static:
    case ControlKind::Icon:
        break;
    }
    return kStaticAtom;
}

}  // namespace

DWORD ControlStyle(const ControlTemplate& control)
{
    DWORD style = WS_CHILD | WS_VISIBLE | control.style;
    if (control.kind == ControlKind::DefPushButton)
        style = (style & ~BS_TYPEMASK) | BS_DEFPUSHBUTTON;
    if (control.kind == ControlKind::Icon)
        style = (style & ~SS_TYPEMASK) | SS_ICON;
    return style;
}

std::vector<WORD> BuildDialogTemplateEx(const DialogTemplate& t)
{
    const int count = t.controls != nullptr && t.controlCount > 0 ? t.controlCount : 0;
    TemplateWriter w;
    w.Word(1);       // dlgVer
    w.Word(0xFFFF);  // signature: the extended template
    w.Dword(0);      // helpID
    w.Dword(t.exStyle);
    w.Dword((t.style | DS_SETFONT) & ~WS_VISIBLE);
    w.Word(static_cast<WORD>(count));
    w.Word(0);  // x, y: placed when it runs
    w.Word(0);
    w.Word(static_cast<WORD>(t.cx));
    w.Word(static_cast<WORD>(t.cy));
    w.Word(0);  // no menu
    w.Word(0);  // the dialog class
    w.Text(t.caption);
    w.Word(static_cast<WORD>(t.pointSize));
    w.Word(FW_NORMAL);
    w.Word(static_cast<WORD>(DEFAULT_CHARSET << 8));  // italic 0, then the character set
    w.Text(t.fontFace != nullptr ? t.fontFace : "MS Shell Dlg");

    for (int i = 0; i < count; ++i) {
        const ControlTemplate& c = t.controls[i];
        w.AlignToDword();
        w.Dword(0);  // helpID
        w.Dword(c.exStyle);
        w.Dword(ControlStyle(c));
        w.Word(static_cast<WORD>(c.x));
        w.Word(static_cast<WORD>(c.y));
        w.Word(static_cast<WORD>(c.cx));
        w.Word(static_cast<WORD>(c.cy));
        w.Dword(static_cast<DWORD>(c.id));
        w.Word(0xFFFF);
        w.Word(ClassAtom(c.kind));
        // An icon control gets its picture after it is made (STM_SETICON),
        // from the layer's icon registry.
        w.Text(c.kind == ControlKind::Icon ? "" : c.text);
        w.Word(0);  // no creation data
    }
    return w.Take();
}

}  // namespace win32backend
