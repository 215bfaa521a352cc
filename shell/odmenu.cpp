// Owner-drawn menus: preparation, measuring, drawing and tracking.
#include "odmenu.h"

#include "dpi.h"
#include "handles.h"

#include "barimages.h"
#include "dpi.h"
#include "wnd.h"

#include <commctrl.h>

#include <algorithm>

namespace {

// These three fonts are created together and shared by all menus. The getters build them on first
// use and a refresh replaces them in place, so the drawing code asks for a handle each time
// instead of keeping one.
CFontHandle g_font;
CFontHandle g_bold;
CFontHandle g_marlett;
int g_dpi = 0;  // of the fonts; the frame's

// The menu font at `dpi`: the system's for that DPI where it answers for
// one (Windows 10), else the system DPI's scaled.
LOGFONTW MenuLogFont(int dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
    // Looked up once at run time: a direct import would stop the program from loading on a Windows
    // whose user32 lacks the function.
    static const auto forDpi = reinterpret_cast<ForDpi>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), "SystemParametersInfoForDpi")));
    if (forDpi && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, UINT(dpi))) return metrics.lfMenuFont;
    LOGFONTW font{};
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0)) font = metrics.lfMenuFont;
    else GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof font, &font);
    // A negative height stays negative and scales in proportion: -12 at a system DPI of 96 becomes
    // -18 at 144.
    font.lfHeight = MulDiv(font.lfHeight, dpi, SystemDpi());
    // With a width of zero the font mapper picks the width that suits the new height.
    font.lfWidth = 0;
    return font;
}

// Builds all three fonts from one menu font, so text, bold text and glyphs share a height. g_dpi
// is recorded too, because Px scales the spacing by it and must agree with the fonts.
void CreateFonts(int dpi) {
    g_dpi = dpi;
    LOGFONTW font = MenuLogFont(dpi);
    g_font.Reset(CreateFontIndirectW(&font));
    font.lfWeight = FW_BOLD;
    g_bold.Reset(CreateFontIndirectW(&font));
    LOGFONTW symbols{};
    symbols.lfHeight = font.lfHeight;
    // Without the symbol character set the mapper may substitute a text font, and the glyphs would
    // appear as plain letters.
    symbols.lfCharSet = SYMBOL_CHARSET;
    wcscpy_s(symbols.lfFaceName, L"Marlett");
    g_marlett.Reset(CreateFontIndirectW(&symbols));
}

void CreateFonts() { CreateFonts(g_dpi ? g_dpi : SystemDpi()); }

// A length of the menus at 96 DPI at the fonts' DPI.
int Px(int length96) { return ScaleToDpi(length96, g_dpi ? g_dpi : SystemDpi()); }

HFONT MarlettFont() {
    if (!g_marlett) CreateFonts();
    return g_marlett.Get();
}

// An opaque ExtTextOutW with no text paints the rectangle in the background colour, without a
// brush. The DC keeps that background colour afterwards.
void Fill(HDC dc, const RECT& r, COLORREF colour) {
    SetBkColor(dc, colour);
    ExtTextOutW(dc, 0, 0, ETO_OPAQUE, &r, nullptr, 0, nullptr);
}

void Frame(HDC dc, const RECT& r, COLORREF colour) {
    CBrushHandle brush(CreateSolidBrush(colour));
    FrameRect(dc, &r, brush.Get());
}

// A Marlett glyph centred in a rectangle: "a" check, "h" bullet, "8" arrow.
void Glyph(HDC dc, const RECT& r, wchar_t glyph, COLORREF colour) {
    CSelectObject marlett(dc, MarlettFont());
    SetTextColor(dc, colour);
    RECT box = r;
    DrawTextW(dc, &glyph, 1, &box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
}

// The flags decide how an ampersand counts: with 0 it is a mnemonic mark and takes no width, with
// DT_NOPREFIX it is measured as a character.
SIZE TextSize(HDC dc, const std::wstring& text, UINT flags) {
    RECT r{};
    DrawTextW(dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_SINGLELINE | flags);
    return SIZE{r.right - r.left, r.bottom - r.top};
}

// At 96 DPI.
constexpr int kSeparatorHeight = 7;
constexpr int kTextGap = 6;     // between the image column and the text
constexpr int kArrowWidth = 18;  // room for the submenu arrow at the right
constexpr int kAccelGap = 24;   // between the text and its key

// Lives on the stack of TrackOwnerDrawnMenu; the host window points to it only while the menu is
// being tracked.
struct HostContext {
    COwnerDrawMenu* menu;
    const MenuTrackOptions* options;
};

// Without a context, as during the host's creation and destruction, messages get default handling.
// Otherwise menu messages are served from the context's menu, and openings and selections are also
// passed on to the notify window if there is one.
LRESULT HostMessage(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* context = reinterpret_cast<HostContext*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (context) {
        switch (msg) {
        case WM_INITMENUPOPUP:
            context->menu->Prepare(reinterpret_cast<HMENU>(wp));
            if (context->options->notify) SendMessageW(context->options->notify, msg, wp, lp);
            return 0;
        case WM_MENUSELECT:
            if (context->options->onSelect) context->options->onSelect(wp, lp);
            if (context->options->notify) SendMessageW(context->options->notify, msg, wp, lp);
            return 0;
        case WM_MEASUREITEM:
            if (reinterpret_cast<MEASUREITEMSTRUCT*>(lp)->CtlType == ODT_MENU &&
                context->menu->Measure(reinterpret_cast<MEASUREITEMSTRUCT*>(lp)))
                return TRUE;
            break;
        case WM_DRAWITEM:
            if (reinterpret_cast<DRAWITEMSTRUCT*>(lp)->CtlType == ODT_MENU &&
                context->menu->Draw(reinterpret_cast<DRAWITEMSTRUCT*>(lp)))
                return TRUE;
            break;
        }
    }
    return DefWindowProcW(hwnd, msg, wp, lp);
}

LRESULT CALLBACK HostProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return CallGuarded([&] { return HostMessage(hwnd, msg, wp, lp); }, FailedMessageResult(msg));
}

const wchar_t* HostClass() {
    // The static initialiser registers the class at the first call only; later calls just return
    // the name.
    static const wchar_t* name = [] {
        WNDCLASSEXW wc{sizeof wc};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"KivMenuHost";
        RegisterClassExW(&wc);
        return L"KivMenuHost";
    }();
    return name;
}

}  // namespace

// Mixes each channel separately, with integer division: 30 percent of 0 and 70 percent of 255 give
// 178. At 100 the result is a, at 0 it is b.
COLORREF BlendColours(COLORREF a, COLORREF b, int percentOfA) {
    auto mix = [&](int x, int y) { return (x * percentOfA + y * (100 - percentOfA)) / 100; };
    return RGB(mix(GetRValue(a), GetRValue(b)), mix(GetGValue(a), GetGValue(b)), mix(GetBValue(a), GetBValue(b)));
}

HFONT MenuFont() {
    if (!g_font) CreateFonts();
    return g_font.Get();
}

HFONT MenuFontBold() {
    if (!g_bold) CreateFonts();
    return g_bold.Get();
}

// Rebuilds even when the DPI is unchanged, which picks up a new system menu font; SetMenuDpi skips
// the work in that case.
void RefreshMenuFont() {
    CreateFonts();
}

void SetMenuDpi(int dpi) {
    if (dpi != g_dpi || !g_font) CreateFonts(dpi);
}

int MenuDpi() { return g_dpi ? g_dpi : SystemDpi(); }

COwnerDrawMenu::COwnerDrawMenu(const std::vector<MenuImageSource>& sources) : sources_(sources) {
    UseDpi(kBaseDpi);
}

// Rebuilds the table from command to image for one DPI. The image column becomes as wide and high
// as the largest source, and keeps the standard size when no source yields images.
void COwnerDrawMenu::UseDpi(int dpi) {
    images_.clear();
    imageWidth_ = imageHeight_ = ImageSizeForDpi(dpi);
    for (const MenuImageSource& source : sources_) {
        const ToolbarImages* images = GetToolbarImages(source.toolbarId, source.transparent, dpi);
        if (!images) continue;
        imageWidth_ = std::max(imageWidth_, images->width);
        imageHeight_ = std::max(imageHeight_, images->height);
        // The position of a command in its toolbar's list is also the index of its picture in the
        // image lists.
        for (size_t i = 0; i < images->commands.size(); ++i)
            images_.emplace(images->commands[i], Image{images->normal, images->disabled, int(i)});
    }
}

void COwnerDrawMenu::Prepare(HMENU menu) {
    // Runs at every opening: items added since (bookmarks) become owner-drawn too.
    if (!menu) return;
    // An invalid menu handle gives -1, so the loop does not run.
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{sizeof info};
        info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_SUBMENU | MIIM_STRING | MIIM_DATA;
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info)) continue;
        // An item converted earlier already has its entry in items_. Its submenu is not visited
        // here, but gets its own Prepare call when it opens.
        if (info.fType & MFT_OWNERDRAW) continue;
        Item item;
        item.separator = (info.fType & MFT_SEPARATOR) != 0;
        item.popup = info.hSubMenu != nullptr;
        item.command = item.popup ? 0 : info.wID;
        std::wstring full = item.separator ? L"" : text;
        // "Open\tCtrl+O" splits into the text "Open" and the accelerator "Ctrl+O"; without a tab
        // the whole caption is the text.
        const size_t tab = full.find(L'\t');
        item.text = full.substr(0, tab);
        if (tab != std::wstring::npos) item.accelerator = full.substr(tab + 1);
        items_.push_back(std::move(item));
        MENUITEMINFOW update{sizeof update};
        update.fMask = MIIM_FTYPE | MIIM_DATA;
        // Keeping the old type bits preserves separators and the radio flag, which Draw reads back
        // later.
        update.fType = info.fType | MFT_OWNERDRAW;
        // The menu holds this address from now on, so entries of items_ must neither move nor be
        // removed while the menu can still be shown.
        update.dwItemData = reinterpret_cast<ULONG_PTR>(&items_.back());
        SetMenuItemInfoW(menu, UINT(i), TRUE, &update);
        if (info.hSubMenu) Prepare(info.hSubMenu);
    }
}

bool COwnerDrawMenu::Measure(MEASUREITEMSTRUCT* measure) {
    const auto* item = reinterpret_cast<const Item*>(measure->itemData);
    // The pointer is compared with the addresses of our own entries before it is dereferenced, so
    // item data set by someone else is turned down and left to default handling.
    if (!item || std::none_of(items_.begin(), items_.end(), [&](const Item& i) { return &i == item; })) return false;
    if (item->separator) {
        measure->itemWidth = 0;
        measure->itemHeight = UINT(Px(kSeparatorHeight));
        return true;
    }
    // WM_MEASUREITEM supplies no DC, so the text is measured on the screen's.
    CWindowDC screen(nullptr);
    CSelectObject bold(screen.Get(), MenuFontBold());  // the widest form: default items are bold
    const SIZE text = TextSize(screen.Get(), item->text, 0);
    const SIZE key =
        item->accelerator.empty() ? SIZE{0, 0} : TextSize(screen.Get(), item->accelerator, DT_NOPREFIX);
    // Draw computes the same gutter; the two must change together or the text no longer fits the
    // measured width.
    const int gutter = imageWidth_ + Px(8);
    // With 16-pixel images at 96 DPI, a text of 60 and a key of 40 this is 24 + 6 + 60 + 24 + 40 +
    // 18 = 172.
    measure->itemWidth =
        UINT(gutter + Px(kTextGap) + text.cx + (key.cx ? Px(kAccelGap) + key.cx : 0) + Px(kArrowWidth));
    measure->itemHeight = UINT(std::max<int>(text.cy + Px(6), imageHeight_ + Px(6)));
    return true;
}

bool COwnerDrawMenu::Draw(const DRAWITEMSTRUCT* draw) {
    const auto* item = reinterpret_cast<const Item*>(draw->itemData);
    if (!item || std::none_of(items_.begin(), items_.end(), [&](const Item& i) { return &i == item; })) return false;
    HDC dc = draw->hDC;
    const RECT r = draw->rcItem;
    const int gutter = imageWidth_ + Px(8);
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const bool disabled = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (draw->itemState & ODS_CHECKED) != 0;
    const COLORREF menu = GetSysColor(COLOR_MENU);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    // Fonts, colours and background mode all change below, so each way out after this point
    // restores the DC.
    const int saved = SaveDC(dc);

    Fill(dc, r, menu);
    Fill(dc, RECT{r.left, r.top, r.left + gutter, r.bottom}, BlendColours(GetSysColor(COLOR_3DFACE), menu, 70));
    if (item->separator) {
        // Two one-pixel lines, dark above light, give an etched look. In a row from 0 to 7 they
        // fill pixel rows 3 and 4.
        const int y = (r.top + r.bottom) / 2;
        Fill(dc, RECT{r.left + gutter + Px(4), y, r.right - Px(4), y + 1}, GetSysColor(COLOR_3DSHADOW));
        Fill(dc, RECT{r.left + gutter + Px(4), y + 1, r.right - Px(4), y + 2}, GetSysColor(COLOR_3DHILIGHT));
        RestoreDC(dc, saved);
        return true;
    }
    if (selected) {
        // Disabled items show the selection too, so the keyboard's place is never lost.
        const RECT band{r.left + 1, r.top, r.right - 1, r.bottom};
        Fill(dc, band, BlendColours(highlight, RGB(255, 255, 255), disabled ? 12 : 30));
        Frame(dc, band, disabled ? BlendColours(highlight, RGB(255, 255, 255), 50) : highlight);
    }

    const RECT box{r.left + Px(2), r.top + 1, r.left + gutter - Px(2), r.bottom - 1};
    // Popups and separators carry command 0 and so never get an image.
    auto image = item->command ? images_.find(item->command) : images_.end();
    if (checked) {
        // This fill also leaves its colour as the DC's background, so a check glyph drawn below in
        // opaque mode blends into the box.
        Fill(dc, box, BlendColours(highlight, RGB(255, 255, 255), 20));
        Frame(dc, box, highlight);
    }
    // An image takes the place of the check glyph; a checked item with an image shows its state by
    // the framed box alone.
    if (image != images_.end()) {
        const int x = r.left + (gutter - imageWidth_) / 2;
        const int y = r.top + (r.bottom - r.top - imageHeight_) / 2;
        ImageList_Draw(disabled ? image->second.disabled : image->second.normal, image->second.index, dc, x, y,
                       ILD_TRANSPARENT);
    } else if (checked) {
        MENUITEMINFOW info{sizeof info};
        info.fMask = MIIM_FTYPE;
        // For menus hwndItem holds the menu handle. The radio flag is not part of the item state,
        // so it is queried from the menu by command.
        const bool radio = GetMenuItemInfoW(reinterpret_cast<HMENU>(draw->hwndItem), draw->itemID, FALSE, &info) &&
                           (info.fType & MFT_RADIOCHECK);
        Glyph(dc, box, radio ? L'h' : L'a', disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT));
    }

    // From here on text must not paint its own background over the selection band.
    SetBkMode(dc, TRANSPARENT);
    const COLORREF textColour = disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT);
    SetTextColor(dc, textColour);
    SelectObject(dc, (draw->itemState & ODS_DEFAULT) ? MenuFontBold() : MenuFont());
    // Text and accelerator share this rectangle, one aligned left and one right; the gap added in
    // Measure keeps them apart.
    RECT text{r.left + gutter + Px(kTextGap), r.top, r.right - Px(kArrowWidth), r.bottom};
    // When the system asks for hidden mnemonics the underline goes, but the ampersand is still not
    // shown.
    const UINT prefix = (draw->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0;
    DrawTextW(dc, item->text.c_str(), int(item->text.size()), &text, DT_SINGLELINE | DT_VCENTER | DT_LEFT | prefix);
    if (!item->accelerator.empty())
        DrawTextW(dc, item->accelerator.c_str(), int(item->accelerator.size()), &text,
                  DT_SINGLELINE | DT_VCENTER | DT_RIGHT | DT_NOPREFIX);
    if (item->popup) Glyph(dc, RECT{r.right - Px(kArrowWidth), r.top, r.right - Px(2), r.bottom}, L'8', textColour);
    // Must come before the clipping below: restoring the DC afterwards would bring back the old
    // clip region and undo the exclusion.
    RestoreDC(dc, saved);
    // The system would draw its own submenu arrow over ours.
    if (item->popup) ExcludeClipRect(dc, r.left, r.top, r.right, r.bottom);
    return true;
}

// Shows the popup through a temporary hidden window that answers its owner-draw messages, and
// returns the chosen command, or 0 when nothing was chosen or the menu could not be shown.
// Tracking is modal, so the options and the local context stay valid throughout.
UINT TrackOwnerDrawnMenu(COwnerDrawMenu& menu, HMENU popup, HWND parent, POINT screen,
                         const MenuTrackOptions& options) {
    if (!popup) return 0;
    menu.Prepare(popup);
    HWND host = CreateWindowExW(0, HostClass(), L"", parent ? WS_CHILD : WS_POPUP, 0, 0, 0, 0, parent, nullptr,
                                GetModuleHandleW(nullptr), nullptr);
    if (!host) return 0;
    // Measure needs the image size of the host's DPI, so this precedes tracking. The fonts are not
    // touched here; they follow SetMenuDpi.
    menu.UseDpi(WindowDpi(host));
    HostContext context{&menu, &options};
    SetWindowLongPtrW(host, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&context));
    TPMPARAMS params{sizeof params};
    if (options.exclude) params.rcExclude = *options.exclude;
    // TPM_RETURNCMD makes the call return the command instead of posting WM_COMMAND, so acting on
    // it is up to the caller.
    const UINT command = UINT(TrackPopupMenuEx(popup, options.flags | TPM_RETURNCMD, screen.x, screen.y, host,
                                               options.exclude ? &params : nullptr));
    // Cleared first, so that messages sent during destruction no longer reach the context.
    SetWindowLongPtrW(host, GWLP_USERDATA, 0);
    DestroyWindow(host);
    return command;
}
