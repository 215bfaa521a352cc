// Toolbar resources and the image lists made from their bitmaps: the frame's
// toolbars and the owner-drawn menus take their button images from here.
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <vector>

struct ToolbarResource {
    int width = 0;
    int height = 0;
    std::vector<UINT> items;  // command ids in button order; 0 is a separator
};

// Reads the TOOLBAR resource of this id from the program; false when missing.
bool LoadToolbarResource(UINT id, ToolbarResource& out);

// The normal, hot and disabled image lists of one toolbar bitmap, with the
// given colour drawn transparent; image i belongs to commands[i].
struct ToolbarImages {
    HIMAGELIST normal = nullptr;
    HIMAGELIST hot = nullptr;
    HIMAGELIST disabled = nullptr;
    int width = 0;
    int height = 0;
    std::vector<UINT> commands;
    int IndexOf(UINT command) const;
};

// The size of the drawn images (16, 24 or 32 pixels) for a window at `dpi`:
// the one nearest to 16 pixels scaled to it, a tie going to the larger.
int ImageSizeForDpi(int dpi);

// The images for a window at `dpi`, from the strip drawn at
// ImageSizeForDpi(dpi): the TOOLBAR resource's bitmap for 16 pixels, else
// the bitmap named "TOOLBAR<id>_<size>"; width and height are that strip's.
// Built once per toolbar, colour and size and kept for the life of the
// process; nullptr when the resource or its bitmap is missing.
const ToolbarImages* GetToolbarImages(UINT id, COLORREF transparent, int dpi);
