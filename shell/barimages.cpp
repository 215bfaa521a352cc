// Toolbar resources and image lists.
#include "barimages.h"

#include "dpi.h"
#include "handles.h"

#include <shlwapi.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

namespace {

// Colour depth of the lists: 32-bit with the version 6 controls, else 24-bit.
UINT ColourFlag() {
    // Worked out on the first call and kept, so every list made later has the same depth. If
    // comctl32.dll is not loaded by then, the depth stays at 24 bits.
    static const UINT flag = [] {
        UINT result = ILC_COLOR24;
        if (HMODULE comctl = GetModuleHandleW(L"comctl32.dll")) {
            auto get = reinterpret_cast<DLLGETVERSIONPROC>(
                reinterpret_cast<void*>(GetProcAddress(comctl, "DllGetVersion")));
            DLLVERSIONINFO info{sizeof info};
            if (get && SUCCEEDED(get(&info)) && info.dwMajorVersion > 5) result = ILC_COLOR32;
        }
        return result;
    }();
    return flag;
}

// A copy of the bitmap with every picture pixel turned into a light grey of
// its brightness, for disabled buttons; the transparent colour stays.
HBITMAP GreyCopy(HBITMAP source, COLORREF transparent) {
    BITMAP info{};
    if (!GetObjectW(source, sizeof info, &info)) return nullptr;
    BITMAPINFO header{};
    header.bmiHeader.biSize = sizeof header.bmiHeader;
    header.bmiHeader.biWidth = info.bmWidth;
    // The negative height means top row first. Reading the pixels and creating the section share
    // this header, so the copy at the end needs no row flipping.
    header.bmiHeader.biHeight = -info.bmHeight;
    header.bmiHeader.biPlanes = 1;
    header.bmiHeader.biBitCount = 32;
    header.bmiHeader.biCompression = BI_RGB;
    // Rows of 32-bit pixels have no padding, so width times height entries hold the whole picture.
    std::vector<RGBQUAD> pixels(size_t(info.bmWidth) * size_t(info.bmHeight));
    CWindowDC screen(nullptr);
    const int rows = GetDIBits(screen.Get(), source, 0, UINT(info.bmHeight), pixels.data(), &header, DIB_RGB_COLORS);
    void* bits = nullptr;
    HBITMAP grey = rows ? CreateDIBSection(screen.Get(), &header, DIB_RGB_COLORS, &bits, nullptr, 0) : nullptr;
    if (!grey) return nullptr;
    for (RGBQUAD& p : pixels) {
        if (RGB(p.rgbRed, p.rgbGreen, p.rgbBlue) == transparent) continue;
        const int light = (p.rgbRed * 30 + p.rgbGreen * 59 + p.rgbBlue * 11) / 100;
        // Maps brightness 0 to 255 onto 128 to 224. Pure red has light 76, which gives 128 + 28 =
        // 156.
        BYTE v = BYTE(128 + light * 96 / 255);
        // A grey that happens to equal the transparent colour would vanish from the button. With
        // transparent RGB(192, 192, 192), a pixel of light 170 comes to 192 and is moved to 191.
        if (RGB(v, v, v) == transparent) --v;
        p.rgbRed = p.rgbGreen = p.rgbBlue = v;
    }
    memcpy(bits, pixels.data(), pixels.size() * sizeof(RGBQUAD));
    return grey;
}

// The image list copies the pixels, so the caller still owns the bitmap and may delete it
// afterwards. The caller also owns the returned list, which is null on failure.
HIMAGELIST MakeList(HBITMAP bitmap, int width, int height, int count, COLORREF transparent) {
    HIMAGELIST list = ImageList_Create(width, height, ColourFlag() | ILC_MASK, count, 4);
    if (list && ImageList_AddMasked(list, bitmap, transparent) < 0) {
        ImageList_Destroy(list);
        list = nullptr;
    }
    return list;
}

}  // namespace

bool LoadToolbarResource(UINT id, ToolbarResource& out) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(241) /* RT_TOOLBAR */);
    if (!found) return false;
    const size_t size = SizeofResource(module, found);
    const auto* data = static_cast<const BYTE*>(LockResource(LoadResource(module, found)));
    if (!data) return false;
    // The Microsoft compiler writes 16-bit version 1, width, height, count and
    // the ids; GNU windres writes 32-bit width, height, count and the ids.
    auto read = [&](size_t index, size_t unit) {
        // Starts at zero because a 2-byte unit fills only the low half. Copying bytes also avoids
        // any demand on the data's alignment.
        uint32_t value = 0;
        memcpy(&value, data + index * unit, unit);
        return value;
    };
    struct Form {
        size_t unit;
        size_t header;  // values before the ids; width is the last-but-two
    };
    for (const Form form : {Form{2, 4}, Form{4, 3}}) {
        // The size test comes first, so the version is read only when the header is really there.
        if (size < form.header * form.unit || (form.header == 4 && read(0, 2) != 1)) continue;
        const size_t count = read(form.header - 1, form.unit);
        // The exact size tells the two forms apart: three ids take (4 + 3) * 2 = 14 bytes in the
        // first and (3 + 3) * 4 = 24 in the second. Until it matches, out is left untouched.
        if (size != (form.header + count) * form.unit) continue;
        out.width = int(read(form.header - 3, form.unit));
        out.height = int(read(form.header - 2, form.unit));
        out.items.clear();
        for (size_t i = 0; i < count; ++i) out.items.push_back(UINT(read(form.header + i, form.unit)));
        return true;
    }
    return false;
}

// Gives the image index, not the button position, since commands holds no separators; -1 means the
// command has no image here.
int ToolbarImages::IndexOf(UINT command) const {
    for (size_t i = 0; i < commands.size(); ++i)
        if (commands[i] == command) return int(i);
    return -1;
}

int ImageSizeForDpi(int dpi) {
    const int wanted = ScaleToDpi(16, dpi);
    // For a wanted size of 20, both 16 and 24 are 4 away and the <= takes 24; for 28, 32 likewise
    // replaces 24.
    int best = 16;
    for (int size : {24, 32})
        if (std::abs(size - wanted) <= std::abs(best - wanted)) best = size;
    return best;
}

const ToolbarImages* GetToolbarImages(UINT id, COLORREF transparent, int dpi) {
    // Nothing locks this map, so calls must not overlap on different threads. The entries are held
    // by pointer, so results handed out earlier stay valid as the map grows.
    static std::map<std::tuple<UINT, COLORREF, int>, std::unique_ptr<ToolbarImages>> cache;
    const int size = ImageSizeForDpi(dpi);
    const auto key = std::make_tuple(id, transparent, size);
    // A stored nullptr counts as found too, so a toolbar that failed once is not tried again.
    if (auto it = cache.find(key); it != cache.end()) return it->second.get();
    auto images = std::make_unique<ToolbarImages>();
    ToolbarResource resource;
    CBitmapHandle bitmap;
    // Needed at every size, because only this resource gives the order of the commands.
    if (LoadToolbarResource(id, resource)) {
        const std::wstring name = L"TOOLBAR" + std::to_wstring(id) + L"_" + std::to_wstring(size);
        bitmap.Reset(static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr),
                                                     size == 16 ? MAKEINTRESOURCEW(id) : name.c_str(), IMAGE_BITMAP,
                                                     0, 0, LR_CREATEDIBSECTION)));
    }
    if (!bitmap) return cache.emplace(key, nullptr).first->second.get();
    // Separators have no picture in the strip. Items 101, 0, 102 become commands 101, 102 with
    // images 0 and 1.
    for (UINT item : resource.items)
        if (item) images->commands.push_back(item);
    const int count = int(images->commands.size());
    BITMAP info{};
    // The zero test must stand before the remainder, which would otherwise divide by zero. A strip
    // that does not split evenly is refused, as its images would not line up with the commands.
    if (!GetObjectW(bitmap.Get(), sizeof info, &info) || count == 0 || info.bmWidth % count != 0)
        return cache.emplace(key, nullptr).first->second.get();
    // The larger strips carry no TOOLBAR resource: their buttons are the
    // bitmap's width shared out among the same commands.
    images->width = size == 16 ? resource.width : info.bmWidth / count;
    images->height = size == 16 ? resource.height : info.bmHeight;
    images->normal = MakeList(bitmap.Get(), images->width, images->height, count, transparent);
    images->hot = MakeList(bitmap.Get(), images->width, images->height, count, transparent);
    if (CBitmapHandle grey{GreyCopy(bitmap.Get(), transparent)})
        images->disabled = MakeList(grey.Get(), images->width, images->height, count, transparent);
    // The struct has no destructor that frees its lists, so those that were made are destroyed
    // here before it is dropped.
    if (!images->normal || !images->hot || !images->disabled) {
        if (images->normal) ImageList_Destroy(images->normal);
        if (images->hot) ImageList_Destroy(images->hot);
        if (images->disabled) ImageList_Destroy(images->disabled);
        return cache.emplace(key, nullptr).first->second.get();
    }
    return cache.emplace(key, std::move(images)).first->second.get();
}
