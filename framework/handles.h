// Owning holders for kernel handles, GDI objects, objects selected into a DC
// and window DCs: move-only, released in the destructor.
#pragma once

#include <windows.h>

#include <bcrypt.h>

#include <utility>

// One owned value of type T, released by Traits::Close unless Traits::Valid
// says it holds nothing.
template <typename T, typename Traits>
class CUniqueHandle {
public:
    CUniqueHandle() = default;
    explicit CUniqueHandle(T value) : value_(value) {}
    ~CUniqueHandle() { Reset(); }
    CUniqueHandle(CUniqueHandle&& other) noexcept : value_(other.Release()) {}
    CUniqueHandle& operator=(CUniqueHandle&& other) noexcept {
        if (this != &other) Reset(other.Release());
        return *this;
    }
    CUniqueHandle(const CUniqueHandle&) = delete;
    CUniqueHandle& operator=(const CUniqueHandle&) = delete;

    T Get() const { return value_; }
    explicit operator bool() const { return Traits::Valid(value_); }
    // Gives the value up without releasing it.
    T Release() { return std::exchange(value_, Traits::Empty()); }
    // Releases what is held and takes value.
    void Reset(T value = Traits::Empty()) {
        T old = std::exchange(value_, value);
        if (Traits::Valid(old)) Traits::Close(old);
    }
    // For an API that writes the handle through a pointer: releases what is
    // held first.
    T* Put() {
        Reset();
        return &value_;
    }

private:
    T value_ = Traits::Empty();
};

// Kernel objects: files, devices, processes, threads, events, snapshots,
// pipes. Both null and INVALID_HANDLE_VALUE mean "none" (the APIs answer
// either on failure).
struct KernelHandleTraits {
    static HANDLE Empty() { return nullptr; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
using CHandle = CUniqueHandle<HANDLE, KernelHandleTraits>;

// A FindFirstFileW search.
struct FindHandleTraits {
    static HANDLE Empty() { return INVALID_HANDLE_VALUE; }
    static bool Valid(HANDLE h) { return h && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
using CFindHandle = CUniqueHandle<HANDLE, FindHandleTraits>;

// Handles for which null means "none", released by one function.
template <typename T, auto release>
struct NullHandleTraits {
    static T Empty() { return nullptr; }
    static bool Valid(T h) { return h != nullptr; }
    static void Close(T h) { release(h); }
};

// Fonts, bitmaps, brushes, pens and regions.
using CFontHandle = CUniqueHandle<HFONT, NullHandleTraits<HFONT, DeleteObject>>;
using CBitmapHandle = CUniqueHandle<HBITMAP, NullHandleTraits<HBITMAP, DeleteObject>>;
using CBrushHandle = CUniqueHandle<HBRUSH, NullHandleTraits<HBRUSH, DeleteObject>>;
using CPenHandle = CUniqueHandle<HPEN, NullHandleTraits<HPEN, DeleteObject>>;
using CRegionHandle = CUniqueHandle<HRGN, NullHandleTraits<HRGN, DeleteObject>>;
// A DC made by CreateCompatibleDC or CreateDC.
using CMemoryDC = CUniqueHandle<HDC, NullHandleTraits<HDC, DeleteDC>>;
using CIconHandle = CUniqueHandle<HICON, NullHandleTraits<HICON, DestroyIcon>>;
// A menu no window owns (a loaded context menu); a menu bar set on a window
// is destroyed with the window instead.
using CMenuHandle = CUniqueHandle<HMENU, NullHandleTraits<HMENU, DestroyMenu>>;
using CRegKey = CUniqueHandle<HKEY, NullHandleTraits<HKEY, RegCloseKey>>;

// CNG: an algorithm provider (BCryptOpenAlgorithmProvider) and a hash object
// (BCryptCreateHash). The caller links bcrypt.
struct CngAlgorithmTraits {
    static BCRYPT_ALG_HANDLE Empty() { return nullptr; }
    static bool Valid(BCRYPT_ALG_HANDLE h) { return h != nullptr; }
    static void Close(BCRYPT_ALG_HANDLE h) { BCryptCloseAlgorithmProvider(h, 0); }
};
using CCngAlgorithm = CUniqueHandle<BCRYPT_ALG_HANDLE, CngAlgorithmTraits>;
using CCngHash = CUniqueHandle<BCRYPT_HASH_HANDLE, NullHandleTraits<BCRYPT_HASH_HANDLE, BCryptDestroyHash>>;

// A window's DC from GetDC (or the screen's, for a null window), released
// with ReleaseDC.
class CWindowDC {
public:
    explicit CWindowDC(HWND wnd) : wnd_(wnd), dc_(GetDC(wnd)) {}
    ~CWindowDC() {
        if (dc_) ReleaseDC(wnd_, dc_);
    }
    CWindowDC(CWindowDC&& other) noexcept
        : wnd_(other.wnd_), dc_(std::exchange(other.dc_, nullptr)) {}
    CWindowDC& operator=(CWindowDC&&) = delete;
    CWindowDC(const CWindowDC&) = delete;
    CWindowDC& operator=(const CWindowDC&) = delete;

    HDC Get() const { return dc_; }
    explicit operator bool() const { return dc_ != nullptr; }

private:
    HWND wnd_;
    HDC dc_;
};

// BeginPaint/EndPaint for one WM_PAINT.
class CPaintDC {
public:
    explicit CPaintDC(HWND wnd) : wnd_(wnd) { dc_ = BeginPaint(wnd, &ps_); }
    ~CPaintDC() { EndPaint(wnd_, &ps_); }
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

    HDC Get() const { return dc_; }
    const PAINTSTRUCT& Paint() const { return ps_; }

private:
    HWND wnd_;
    HDC dc_;
    PAINTSTRUCT ps_{};
};

// An object selected into a DC for a scope; the previous one is selected
// back in the destructor (before the object itself may be deleted).
class CSelectObject {
public:
    CSelectObject(HDC dc, HGDIOBJ object) : dc_(dc), old_(object ? SelectObject(dc, object) : nullptr) {}
    ~CSelectObject() {
        if (old_) SelectObject(dc_, old_);
    }
    CSelectObject(const CSelectObject&) = delete;
    CSelectObject& operator=(const CSelectObject&) = delete;

private:
    HDC dc_;
    HGDIOBJ old_;
};
