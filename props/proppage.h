// The property pages: the shared page (picture, title, band, detail lines,
// "Edit" and "Cancel") and the views of drives, partitions, logical drives
// and files that the shell makes for "PROPERTIES:" entries.
#pragma once

#include "contentview.h"
#include "disk.h"
#include "handles.h"
#include "proptext.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

// How a page asks the application to open a pseudo-path.
using OpenPseudoPath = std::function<void(const std::wstring&)>;

// The view for a properties entry, or nullptr for any other entry.
std::unique_ptr<CContentView> MakePropertyView(const CDocEntry& entry, OpenPseudoPath open);

// Bitmap resources of the pages' pictures.
constexpr int kHardDiskPicture = 149;
constexpr int kPenguinPicture = 151;
constexpr int kVolumePicture = 152;
constexpr int kCdRomPicture = 153;
constexpr int kFloppyPicture = 154;
constexpr int kFilePicture = 186;

class CPropPage : public CContentView {
public:
    static constexpr int kEditButton = 1;
    static constexpr int kCancelButton = 2;

    ~CPropPage() override;
    void OnInitialUpdate() override;

    // What the page paints (empty until the first update): the title and the
    // detail lines in order.
    const std::string& Title() const { return title_; }
    const std::vector<std::string>& Lines() const { return lines_; }
    bool Initialised() const { return initialised_; }
    int PictureId() const { return pictureId_; }
    HWND Button(int id) const { return GetDlgItem(hwnd(), id); }
    // The pseudo-path "Edit" opens.
    virtual std::wstring EditPath() const = 0;

protected:
    CPropPage(ContentKind kind, const CDocEntry& entry, OpenPseudoPath open);
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override;

    // The queries, run once, at the first update.
    virtual void Query() = 0;
    virtual bool OnCreatePage() { return true; }
    virtual void OnSizePage(int cx, int cy) {}
    // Paints below the detail lines (bars, second sections).
    virtual void DrawMore(HDC dc, int w, int h) {}
    virtual LRESULT OnPageMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) { return 0; }

    // The picture, title, band and detail lines.
    void DrawHeader(HDC dc, int w, int h);
    void DrawText(HDC dc, int x, int y, const std::string& text) const;
    // Picture `id` drawn at its size for the window's display scale (100,
    // 150 or 200 %, the nearest), loaded once per size.
    void DrawPicture(HDC dc, int id, int x, int y);
    void SetPicture(int id) { pictureId_ = id; }
    void Close();

    // The window's DPI, and a length at 96 DPI in its pixels.
    int Dpi() const;
    int Px(int length96) const;

    CFontHandle detailFont_;
    CFontHandle titleFont_;
    std::string title_;
    std::vector<std::string> lines_;
    bool initialised_ = false;

private:
    void OnPaint();
    // The page's two fonts for the window's DPI.
    void MakeFonts();
    OpenPseudoPath open_;
    std::map<std::pair<int, int>, CBitmapHandle> pictures_;  // by id and percent
    int pictureId_ = 0;
};

// Draws a 3-D frame: top and left in one colour, bottom and right in another.
void DrawFrame3d(HDC dc, int x0, int y0, int x1, int y1, COLORREF topLeft, COLORREF bottomRight);

class CDriveProp : public CPropPage {
public:
    CDriveProp(const CDocEntry& entry, OpenPseudoPath open);
    std::wstring EditPath() const override;
    const std::vector<BarSegment>& Segments() const { return segments_; }
    uint32_t PartitionsShown() const { return shown_; }

protected:
    void Query() override;
    void DrawMore(HDC dc, int w, int h) override;

private:
    int n_;
    DriveIdentity identity_{};
    GeometryFacts geometry_;
    std::vector<PartitionEntryEx> partitions_;
    uint32_t shown_ = 0;
    std::vector<BarSegment> segments_;  // as last painted
};

class CPartitionProp : public CPropPage {
public:
    CPartitionProp(const CDocEntry& entry, OpenPseudoPath open);
    std::wstring EditPath() const override;
    // The heading and lines of the partition section.
    const std::string& Heading() const { return heading_; }
    const std::vector<std::string>& EntryLines() const { return entryLines_; }
    int TypePictureId() const { return typePictureId_; }

protected:
    void Query() override;
    void DrawMore(HDC dc, int w, int h) override;

private:
    int n_;
    int p_;
    std::string heading_;
    std::vector<std::string> entryLines_;
    int typePictureId_ = 0;
};

class CLogicalProp : public CPropPage {
public:
    CLogicalProp(const CDocEntry& entry, OpenPseudoPath open);
    std::wstring EditPath() const override;
    const LogicalFacts& Facts() const { return facts_; }

protected:
    void Query() override;

private:
    std::wstring device_;  // "\\.\C:"
    std::wstring root_;    // "C:"
    LogicalFacts facts_;
};

class CFileProp : public CPropPage {
public:
    static constexpr int kRunList = 120;
    // Posted to the frame by "Go There": wParam the volume's device path
    // (const wchar_t*), lParam the byte range (HexSelection*, end exclusive).
    static constexpr UINT kGoThereMessage = 0x44D;

    CFileProp(const CDocEntry& entry, OpenPseudoPath open);
    std::wstring EditPath() const override;
    HWND RunList() const { return GetDlgItem(hwnd(), kRunList); }
    bool Opened() const { return opened_; }
    bool Ntfs() const { return ntfs_; }
    const std::vector<ClusterRun>& Runs() const { return runs_; }
    // The "Go There" command on the row of the list's selection mark.
    void GoThere();

protected:
    void Query() override;
    bool OnCreatePage() override;
    void OnSizePage(int cx, int cy) override;
    LRESULT OnPageMessage(UINT msg, WPARAM wp, LPARAM lp, bool& handled) override;

private:
    bool QueryVolumeImageFile();
    void ShowRuns();
    std::wstring path_;
    std::wstring volume_;  // "C:"
    bool opened_ = false;
    bool ntfs_ = false;
    std::vector<ClusterRun> runs_;
    std::wstring goThereDevice_;
    struct {
        uint32_t mode;
        uint32_t reserved;
        uint64_t start;
        uint64_t end;
    } request_{};
};
