// Minimal PNG writer for test screenshots.
#include "png.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

// Turns 32-bit pixels into a PNG built in memory and then written with one fwrite. SaveWindowPng
// copies a window into a bitmap and hands its bits to SavePixelsPng, which drops the fourth byte
// of each pixel, wraps the rows in a zlib stream and passes header, data and end to Chunk. Chunk
// relies on Crc returning the raw register: it applies the closing inversion itself.
uint32_t Crc(const uint8_t* data, size_t n, uint32_t crc = 0xFFFFFFFFu) {
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return crc;
}

// Most significant byte first, as PNG wants: 0x01020304 becomes 01 02 03 04.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

// The length counts the body alone, while the CRC covers the type and the body.
void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    Put32(out, uint32_t(body.size()));
    std::vector<uint8_t> typed(type, type + 4);
    typed.insert(typed.end(), body.begin(), body.end());
    out.insert(out.end(), typed.begin(), typed.end());
    Put32(out, Crc(typed.data(), typed.size()) ^ 0xFFFFFFFFu);
}

}  // namespace

bool SavePixelsPng(const void* bgra, int w, int h, const std::wstring& path) {
    if (w <= 0 || h <= 0 || !bgra) return false;
    // Raw scanlines (filter 0, RGB), wrapped in stored deflate blocks.
    std::vector<uint8_t> raw;
    const auto* pixels = static_cast<const uint8_t*>(bgra);
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const uint8_t* p = pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
            raw.insert(raw.end(), {p[2], p[1], p[0]});
        }
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    // A stored block's length has 16 bits, so 70000 raw bytes become blocks of 65535 (flag 0) and
    // 4465 (flag 1, the last).
    for (size_t at = 0; at < raw.size(); at += 65535) {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        z.push_back(at + n == raw.size() ? 1 : 0);
        z.insert(z.end(), {uint8_t(n), uint8_t(n >> 8), uint8_t(~n), uint8_t(~n >> 8)});
        z.insert(z.end(), raw.begin() + long(at), raw.begin() + long(at + n));
    }
    // Adler-32 runs over the unpacked bytes, not over the block headers; the modulus keeps both
    // sums within 16 bits.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    Put32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, uint32_t(w));
    Put32(header, uint32_t(h));
    header.insert(header.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", header);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    FILE* f = _wfopen(path.c_str(), L"wb");
    if (!f) return false;
    // The file is closed even after a short write, and an error while closing also makes the
    // result false.
    const bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    return fclose(f) == 0 && ok;
}

bool SaveWindowPng(HWND hwnd, const std::wstring& path, bool wholeWindow) {
    RECT r{};
    if (wholeWindow) {
        GetWindowRect(hwnd, &r);
        OffsetRect(&r, -r.left, -r.top);
    } else {
        GetClientRect(hwnd, &r);
    }
    const int w = r.right, h = r.bottom;
    if (w <= 0 || h <= 0) return false;
    HDC windowDc = wholeWindow ? GetWindowDC(hwnd) : GetDC(hwnd);
    HDC memDc = CreateCompatibleDC(windowDc);
    BITMAPINFO info{};
    // The negative height puts the top row first, and 32 bits per pixel leave no padding between
    // rows, as SavePixelsPng expects.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), w, -h, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(memDc, bitmap);
    BitBlt(memDc, 0, 0, w, h, windowDc, 0, 0, SRCCOPY);
    // GDI may batch its drawing; the copy has to be finished before the bits are read directly.
    GdiFlush();
    const bool saved = SavePixelsPng(bits, w, h, path);
    SelectObject(memDc, old);
    DeleteObject(bitmap);
    DeleteDC(memDc);
    ReleaseDC(hwnd, windowDc);
    return saved;
}

std::wstring ArtifactPath(const std::wstring& name) {
    wchar_t module[MAX_PATH];
    DWORD length = GetModuleFileNameW(nullptr, module, MAX_PATH);
    std::wstring folder(module, length);
    folder.erase(folder.find_last_of(L'\\') + 1);
    folder += L"artifacts";
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\" + name;
}
