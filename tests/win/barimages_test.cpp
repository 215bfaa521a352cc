// The toolbar images at 100 %, 150 % and 200 % display scale: the strips in
// the resources, the size chosen for a DPI, and the frame's bars, the
// owner-drawn menus and the tree after they are given another DPI.
#include "barimages.h"
#include "commands.h"
#include "dpi.h"
#include "handles.h"
#include "odmenu.h"
#include "png.h"
#include "resource.h"
#include "shellfixture.h"

#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kGrey = RGB(192, 192, 192);
constexpr COLORREF kTeal = RGB(0, 128, 128);
constexpr COLORREF kInk = RGB(32, 32, 32);  // the drawings' outline colour

// One toolbar strip and what is expected of it. The index into heights is shared with kSizes and
// kDpis, so the three must stay in the same order: heights[1] belongs to 24 pixels and to 144 DPI.
struct StripCase {
    UINT id;
    COLORREF transparent;
    int heights[3];  // at 16, 24 and 32 pixels
};

// Every toolbar resource; the checksum bar's buttons are a row shorter.
const StripCase kStrips[] = {
    {IDR_MAINFRAME, kGrey, {16, 24, 32}},       {IDR_NAVIGATION, kGrey, {16, 24, 32}},
    {IDR_SEARCH_BAR, kGrey, {16, 24, 32}},      {IDR_SELECTION_BAR, kGrey, {16, 24, 32}},
    {IDR_FONTS_BAR, kGrey, {16, 24, 32}},       {IDR_OPERATIONS_BAR, kGrey, {16, 24, 32}},
    {IDR_BOOKMARKS_BAR, kGrey, {16, 24, 32}},   {IDR_CHECKSUMS_BAR, kGrey, {15, 22, 30}},
    {IDR_TREE_BAR, kTeal, {16, 24, 32}},        {IDR_BARS, kGrey, {16, 24, 32}},
};
const int kSizes[] = {16, 24, 32};
// Each DPI scales a 16-pixel picture to the size at the same place in kSizes: 16 * 144 / 96 = 24
// and 16 * 192 / 96 = 32.
const int kDpis[] = {96, 144, 192};

// A 32-bit top-down picture with a DC to draw on it.
class CCanvas {
public:
    CCanvas(int width, int height, COLORREF back) : width_(width), height_(height) {
        CWindowDC screen(nullptr);
        dc_.Reset(CreateCompatibleDC(screen.Get()));
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, and 32 bits per pixel leave no
        // padding between rows. Both At and SaveEnlarged count on this when they compute y * width
        // + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        bitmap_.Reset(CreateDIBSection(screen.Get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        bits_ = static_cast<RGBQUAD*>(bits);
        // The bitmap has to be in the DC before the background is filled. The one it replaces is
        // kept for the destructor.
        old_ = SelectObject(dc_.Get(), bitmap_.Get());
        const RECT all{0, 0, width, height};
        CBrushHandle brush(CreateSolidBrush(back));
        FillRect(dc_.Get(), &all, brush.Get());
    }
    // GDI does not delete a bitmap that is still selected into a DC. This body runs before the
    // members are destroyed, so the old bitmap goes back first; then bitmap_, declared after dc_,
    // is destroyed ahead of the DC.
    ~CCanvas() { SelectObject(dc_.Get(), old_); }
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    HDC Dc() const { return dc_.Get(); }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The coordinates are not checked: x must lie in 0 to Width() - 1 and y in 0 to Height() - 1.
    COLORREF At(int x, int y) const {
        // GDI may hold drawing calls back in a batch. Without the flush, a direct read of the
        // section's memory could see the pixels as they were before the last draw.
        GdiFlush();
        const RGBQUAD& p = bits_[size_t(y) * size_t(width_) + size_t(x)];
        return RGB(p.rgbRed, p.rgbGreen, p.rgbBlue);
    }
    // Each pixel as a square of `factor` pixels.
    bool SaveEnlarged(int factor, const std::wstring& path) const {
        GdiFlush();
        // Both dimensions grow, so the buffer takes factor * factor times the pixels: a 16 by 16
        // canvas at factor 4 needs 64 * 64 = 4096.
        std::vector<RGBQUAD> big(size_t(width_) * size_t(factor) * size_t(height_) * size_t(factor));
        // Integer division maps each target pixel back to its source: with factor 4, target x 9, y
        // 7 reads source x 2, y 1.
        for (int y = 0; y < height_ * factor; ++y)
            for (int x = 0; x < width_ * factor; ++x)
                big[size_t(y) * size_t(width_ * factor) + size_t(x)] =
                    bits_[size_t(y / factor) * size_t(width_) + size_t(x / factor)];
        return SavePixelsPng(big.data(), width_ * factor, height_ * factor, path);
    }

private:
    int width_;
    int height_;
    CMemoryDC dc_;
    CBitmapHandle bitmap_;
    // Points into memory that belongs to bitmap_ and is valid only as long as that bitmap exists;
    // it is not freed separately.
    RGBQUAD* bits_ = nullptr;
    HGDIOBJ old_ = nullptr;
};

// A missing list answers -1, which keeps it apart from a list that exists but holds no images.
int CountOf(HIMAGELIST list) { return list ? ImageList_GetImageCount(list) : -1; }

// A missing list gives 0 by 0, so a comparison with an expected size fails instead of using a null
// handle.
SIZE SizeOf(HIMAGELIST list) {
    int cx = 0, cy = 0;
    if (list) ImageList_GetIconSize(list, &cx, &cy);
    return SIZE{cx, cy};
}

TEST(BarImages, EveryToolbarIsDrawnAtEachSizeWithTheSameButtons) {
    for (const StripCase& strip : kStrips) {
        // The images at the base DPI give the list of commands that the other sizes must repeat,
        // in the same order.
        const ToolbarImages* base = GetToolbarImages(strip.id, strip.transparent, kBaseDpi);
        ASSERT_NE(base, nullptr) << strip.id;
        ASSERT_FALSE(base->commands.empty()) << strip.id;
        for (int i = 0; i < 3; ++i) {
            const int size = kSizes[i];
            SCOPED_TRACE(testing::Message() << "toolbar " << strip.id << " at " << size);
            // The strip in the resources holds one picture per button, no more, no less.
            if (size != 16) {
                // The larger strips are found by name, made of the toolbar's number and the
                // picture size, with the ending _24 or _32.
                const std::wstring name = L"TOOLBAR" + std::to_wstring(strip.id) + L"_" + std::to_wstring(size);
                CBitmapHandle bitmap(static_cast<HBITMAP>(
                    LoadImageW(GetModuleHandleW(nullptr), name.c_str(), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
                ASSERT_TRUE(bitmap);
                BITMAP info{};
                ASSERT_TRUE(GetObjectW(bitmap.Get(), sizeof info, &info));
                // The pictures stand side by side, so ten commands at 24 pixels need a strip 240
                // wide. A picture too many or too few shows here.
                EXPECT_EQ(info.bmWidth, size * int(base->commands.size()));
                EXPECT_EQ(info.bmHeight, strip.heights[i]);
            }
            const ToolbarImages* images = GetToolbarImages(strip.id, strip.transparent, kDpis[i]);
            ASSERT_NE(images, nullptr);
            EXPECT_EQ(images->width, size);
            EXPECT_EQ(images->height, strip.heights[i]);
            EXPECT_EQ(images->commands, base->commands);
            const int count = int(base->commands.size());
            EXPECT_EQ(CountOf(images->normal), count);
            EXPECT_EQ(CountOf(images->hot), count);
            EXPECT_EQ(CountOf(images->disabled), count);
            const SIZE each = SizeOf(images->normal);
            EXPECT_EQ(each.cx, size);
            EXPECT_EQ(each.cy, strip.heights[i]);
            // The same cached lists for the same size.
            EXPECT_EQ(GetToolbarImages(strip.id, strip.transparent, kDpis[i]), images);
        }
    }
}

TEST(BarImages, TheSizeNearestToTheScaledSixteenIsChosenTiesGoingToTheLarger) {
    // 108 DPI scales 16 to 18, nearer to 16 than to 24. 120 DPI gives 20 and 168 gives 28, both
    // halfway, so they go up to 24 and 32. 72 DPI (12) and 288 DPI (48) fall outside the sizes and
    // take the smallest and the largest.
    const struct {
        int dpi;
        int size;
    } cases[] = {{72, 16}, {96, 16}, {108, 16}, {120, 24}, {144, 24}, {168, 32}, {192, 32}, {288, 32}};
    for (const auto& c : cases) {
        EXPECT_EQ(ImageSizeForDpi(c.dpi), c.size) << c.dpi;
        const ToolbarImages* images = GetToolbarImages(IDR_MAINFRAME, kGrey, c.dpi);
        ASSERT_NE(images, nullptr) << c.dpi;
        EXPECT_EQ(images->width, c.size) << c.dpi;
        EXPECT_EQ(SizeOf(images->normal).cx, c.size) << c.dpi;
    }
}

// Draws the image of a command at one size on the background.
void DrawImage(CCanvas& canvas, const ToolbarImages& images, UINT command, int x, int y) {
    // ILD_TRANSPARENT leaves the canvas colour where the image is masked out, which the corner
    // checks below rely on.
    ImageList_Draw(images.normal, images.IndexOf(command), canvas.Dc(), x, y, ILD_TRANSPARENT);
}

TEST(BarImages, RoundPicturesAreDrawnAtTheirSizeNotStretched) {
    // A stretch of the 16-pixel picture would repeat each of its pixels in a
    // square; a circle drawn at 32 pixels has steps of single pixels.
    const ToolbarImages* small = GetToolbarImages(IDR_MAINFRAME, kGrey, 96);
    const ToolbarImages* large = GetToolbarImages(IDR_MAINFRAME, kGrey, 192);
    ASSERT_TRUE(small && large);
    for (UINT command : {ID_APP_ABOUT, ID_HELP_WEB, ID_TIP_OF_THE_DAY}) {
        // Magenta serves as the background so that a pixel left transparent can be told from the
        // strip's grey.
        CCanvas a(16, 16, RGB(255, 0, 255)), b(32, 32, RGB(255, 0, 255));
        DrawImage(a, *small, command, 0, 0);
        DrawImage(b, *large, command, 0, 0);
        // For a plain doubling both counts would be 0. The first compares large pixel (7, 5) with
        // small pixel (3, 2); the second compares neighbours, as x ^ 1 turns 6 into 7 and 7 into
        // 6, so an unequal pair counts twice.
        int differing = 0, oddSteps = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                if (b.At(x, y) != a.At(x / 2, y / 2)) ++differing;
                // A pixel that differs from its partner in the same 2x2 block.
                if (b.At(x, y) != b.At(x ^ 1, y)) ++oddSteps;
            }
        EXPECT_GT(differing, 0) << command;
        EXPECT_GT(oddSteps, 0) << command;
        // The corners stay transparent at every size.
        EXPECT_EQ(b.At(0, 0), RGB(255, 0, 255)) << command;
        EXPECT_EQ(b.At(31, 31), RGB(255, 0, 255)) << command;
    }
}

TEST(BarImages, TheStandardToolbarAtThreeSizesIsLeftAsAPicture) {
    // One strip under another, enlarged four times, for the eye.
    const int gap = 4;
    const ToolbarImages* strips[3] = {};
    // The first loop only measures, because the canvas needs its final size when it is made. The
    // height starts with the top margin: 4 + 20 + 28 + 36 = 88 for strips of 16, 24 and 32.
    int width = 0, height = gap;
    for (int i = 0; i < 3; ++i) {
        strips[i] = GetToolbarImages(IDR_MAINFRAME, kGrey, kDpis[i]);
        ASSERT_NE(strips[i], nullptr);
        // Each button takes its width and one gap, with one more gap at the left edge; the widest
        // strip decides.
        width = std::max(width, int(strips[i]->commands.size()) * (strips[i]->width + gap) + gap);
        height += strips[i]->height + gap;
    }
    CCanvas canvas(width, height, RGB(212, 208, 200));
    int y = gap;
    for (const ToolbarImages* strip : strips) {
        for (size_t i = 0; i < strip->commands.size(); ++i)
            DrawImage(canvas, *strip, strip->commands[i], gap + int(i) * (strip->width + gap), y);
        y += strip->height + gap;
    }
    // Only the saving is checked here; the picture's content is not compared with anything.
    EXPECT_TRUE(canvas.SaveEnlarged(4, ArtifactPath(L"toolbar_standard_16_24_32.png")));
}

class BarImagesFrameTest : public ShellTest {
protected:
    // RB_GETBANDINFOW takes a position, not an id, hence the lookup first. Answers -1 when the
    // rebar has no such band or does not describe it.
    int BandHeight(UINT id) {
        HWND rebar = Frame().Rebar();
        REBARBANDINFOW band{};
        band.cbSize = sizeof band;
        band.fMask = RBBIM_CHILDSIZE;
        const int index = int(SendMessageW(rebar, RB_IDTOINDEX, id, 0));
        if (index < 0 || !SendMessageW(rebar, RB_GETBANDINFOW, WPARAM(index), reinterpret_cast<LPARAM>(&band)))
            return -1;
        return int(band.cyMinChild);
    }
};

TEST_F(BarImagesFrameTest, TheBarsTakeTheImagesAndButtonSizesOfANewDpiAndBack) {
    ASSERT_TRUE(started);
    const int startHeight = BandHeight(IDR_MAINFRAME);
    // The room around the image scales with the DPI: 8 across and 7 down at 96 become 12 and 11 at
    // 144 (10.5 rounded up), and 16 and 14 at 192. The step to 96 must stay last, for the check
    // after the loop compares with the starting height.
    const struct {
        int dpi;
        int image;
        int buttonWidth;
        int buttonHeight;
    } steps[] = {{144, 24, 24 + 12, 24 + 11}, {192, 32, 32 + 16, 32 + 14}, {96, 16, 16 + 8, 16 + 7}};
    for (const auto& step : steps) {
        Frame().ApplyBarImages(step.dpi);
        PumpMessages();
        for (UINT id : CMainFrame::kToolbarIds) {
            SCOPED_TRACE(testing::Message() << "toolbar " << id << " at " << step.dpi);
            HWND bar = Frame().Toolbar(id);
            const SIZE image = SizeOf(reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETIMAGELIST, 0, 0)));
            EXPECT_EQ(image.cx, step.image);
            // The height is expected to equal the width, so a bar with lower pictures, such as the
            // checksum strip's 15 rows, would not pass in this loop.
            EXPECT_EQ(image.cy, step.image);
            EXPECT_EQ(SizeOf(reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETHOTIMAGELIST, 0, 0))).cx, step.image);
            EXPECT_EQ(SizeOf(reinterpret_cast<HIMAGELIST>(SendMessageW(bar, TB_GETDISABLEDIMAGELIST, 0, 0))).cx,
                      step.image);
            // The answer packs the width in the low word and the height in the high word.
            const LRESULT button = SendMessageW(bar, TB_GETBUTTONSIZE, 0, 0);
            EXPECT_EQ(LOWORD(button), step.buttonWidth);
            EXPECT_EQ(HIWORD(button), step.buttonHeight);
            // The band follows its bar's new height.
            EXPECT_GE(BandHeight(id), step.buttonHeight);
        }
        if (step.dpi == 144) {
            // RDW_UPDATENOW paints the frame and its children before the call returns, so the
            // picture saved next shows the new images.
            RedrawWindow(Frame().hwnd(), nullptr, nullptr,
                         RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
            PumpMessages();
            EXPECT_TRUE(SaveWindowPng(Frame().hwnd(), ArtifactPath(L"mainframe-bars-144.png"), true));
        }
    }
    EXPECT_EQ(BandHeight(IDR_MAINFRAME), startHeight);
}

TEST_F(BarImagesFrameTest, TheTreeRebuildsItsImagesForADpi) {
    ASSERT_TRUE(started);
    HWND tree = Frame().LeftView().Tree();
    // Asks the tree for its list on each call, since a handle kept from before ApplyDpi might no
    // longer be the one in use.
    const auto listSize = [&] {
        return SizeOf(TreeView_GetImageList(tree, TVSIL_NORMAL));
    };
    EXPECT_EQ(listSize().cx, 16);
    // Tree items name their pictures by index, so a rebuilt list must hold as many images as
    // before.
    const int count = CountOf(TreeView_GetImageList(tree, TVSIL_NORMAL));
    EXPECT_EQ(count, 11);
    for (const auto& [dpi, size] : {std::pair{192, 32}, std::pair{144, 24}, std::pair{96, 16}}) {
        Frame().LeftView().ApplyDpi(dpi);
        EXPECT_EQ(listSize().cx, size) << dpi;
        EXPECT_EQ(listSize().cy, size) << dpi;
        EXPECT_EQ(CountOf(TreeView_GetImageList(tree, TVSIL_NORMAL)), count) << dpi;
        EXPECT_GE(TreeView_GetItemHeight(tree), size) << dpi;  // the rows make room for them
    }
}

// The width of the outline-coloured pixels in the image column of an item
// drawn by the menu.
int DrawnIconWidth(COwnerDrawMenu& drawn, HMENU menu) {
    MENUITEMINFOW info{sizeof info};
    info.fMask = MIIM_DATA;
    // TRUE makes the 0 a position rather than a command id.
    if (!GetMenuItemInfoW(menu, 0, TRUE, &info)) return -1;
    CCanvas canvas(240, 48, RGB(255, 255, 255));
    // Filled in by hand the way Windows would for WM_DRAWITEM, so the menu draws onto the canvas
    // without being opened. For a menu, hwndItem carries the menu's handle.
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_MENU;
    draw.itemID = ID_FILE_NEW;
    draw.hwndItem = reinterpret_cast<HWND>(menu);
    draw.hDC = canvas.Dc();
    draw.rcItem = RECT{0, 0, 240, 48};
    draw.itemData = info.dwItemData;
    if (!drawn.Draw(&draw)) return -1;
    // The bounds start crossed, and right stays -1 if no outline pixel is found. The scan stops at
    // column 48 to keep to the icon's side of the 240-pixel item.
    int left = canvas.Width(), right = -1;
    for (int y = 0; y < canvas.Height(); ++y)
        for (int x = 0; x < 48; ++x)
            if (canvas.At(x, y) == kInk) {
                left = std::min(left, x);
                right = std::max(right, x);
            }
    // Both edge columns count, hence the + 1: outline pixels from column 10 to 26 make a width of
    // 17.
    return right < 0 ? 0 : right - left + 1;
}

TEST(BarImages, MenusDrawTheIconForTheirDpi) {
    CMenuHandle menu(CreatePopupMenu());
    AppendMenuW(menu.Get(), MF_STRING, ID_FILE_NEW, L"&New");
    COwnerDrawMenu drawn({{IDR_MAINFRAME, kGrey}});
    drawn.Prepare(menu.Get());
    // The New page is 11 of 16 pixels wide, 17 of 24 and 22 of 32.
    EXPECT_LE(DrawnIconWidth(drawn, menu.Get()), 16);
    drawn.UseDpi(144);
    // An outline wider than 16 cannot come from the 16-pixel picture, and one of at most 24 still
    // fits the middle size. The result is then the mark that the drawing at 192 DPI has to exceed.
    const int at144 = DrawnIconWidth(drawn, menu.Get());
    EXPECT_GT(at144, 16);
    EXPECT_LE(at144, 24);
    drawn.UseDpi(192);
    EXPECT_GT(DrawnIconWidth(drawn, menu.Get()), at144);
}

}  // namespace
