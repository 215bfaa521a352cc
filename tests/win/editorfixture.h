// The editors in a running application: a file editor on a test file, and a
// drive editor on an MBR image presented as drive 0; and readers of what a
// hex control holds and of the clipboard.
#pragma once

#include "disk.h"
#include "editors.h"
#include "mbrimage.h"
#include "shellfixture.h"

#include <fstream>
#include <iterator>
#include <string>

// Bytes that differ from their neighbours: i x 7 + 1.
inline std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char(i * 7 + 1);
    return bytes;
}

inline std::string ReadAll(const std::wstring& path) {
    std::ifstream in(Narrow(path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The text on the clipboard (CF_TEXT), empty when there is none.
inline std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return text;
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        if (const char* chars = static_cast<const char*>(GlobalLock(data))) text = chars;
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// What a hex control holds and shows.
inline HexSelection SelectionOf(HWND hex) {
    HexSelection selection{};
    SendMessageW(hex, HXM_GETSEL, 0, reinterpret_cast<LPARAM>(&selection));
    return selection;
}

inline uint64_t SizeOf(HWND hex) {
    uint64_t size = 0;
    SendMessageW(hex, HXM_GETSIZE, 0, reinterpret_cast<LPARAM>(&size));
    return size;
}

inline uint64_t TopOf(HWND hex) {
    uint64_t top = 0;
    SendMessageW(hex, HXM_GETTOP, 0, reinterpret_cast<LPARAM>(&top));
    return top;
}

// All the data, as bytes in a std::string or a std::vector<uint8_t>.
template <typename Bytes = std::string>
Bytes Contents(HWND hex) {
    Bytes bytes(size_t(SizeOf(hex)), 0);
    HexDataBlock read{bytes.size(), HexSourceKind::Memory, 0, 0, bytes.data()};
    SendMessageW(hex, HXM_READ, 0, reinterpret_cast<LPARAM>(&read));
    return bytes;
}

class EditorTest : public ShellTest {
protected:
    static void SetUpTestSuite() { CKivApp::startupTip = false; }
    void SetUp() override {
        ShellTest::SetUp();
        ASSERT_TRUE(started);
    }

    template <typename Editor = CEditorView>
    Editor* Active() {
        return dynamic_cast<Editor*>(Frame().GetActiveView());
    }

    CFileEditor* OpenFile(const std::wstring& name, const std::string& bytes) {
        file = dir.WriteFile(name, bytes);
        Open(file);
        return Active<CFileEditor>();
    }

    // Whether the routing enables a command (nothing takes it: disabled).
    bool Enabled(UINT id) {
        CCmdUI ui(id);
        return Frame().RouteCommand(id, &ui) && ui.enabled();
    }

    void SetSelection(HWND hex, uint64_t start, uint64_t end) {
        HexSelection selection{3, 0, start, end};
        SendMessageW(hex, HXM_SETSEL, 0, reinterpret_cast<LPARAM>(&selection));
        PumpMessages();
    }

    std::wstring file;
};


class DriveEditorTest : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        // Drive 0: partition 1 at sector 64, partition 2 at sector 2048.
        std::string image;
        WriteMbrTable(image, 0, {{0x06, 64, 960}, {0x07, 2048, 4096}});
        image.resize(4 * 1024 * 1024, '\0');
        drive = dir.WriteFile(L"drive.img", image);
        SetDiskConfig(DiskConfig{{{drive, 512}}, true});
    }
    void TearDown() override {
        SetDiskConfig({});
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES", nullptr);  // for tests that start the program again
        SetEnvironmentVariableW(L"KIV_IMAGE_DRIVES_IN_PLACE", nullptr);
        EditorTest::TearDown();
    }
    std::wstring drive;
};
