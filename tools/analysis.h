// The analysis's arithmetic: the range and block size of each source kind,
// the chart's bars and the hover strip's values. Portable.
#pragma once

#include "diskrecords.h"

#include <cstdint>
#include <string>

// Source kinds the shell hands the analysis view.
constexpr int kAnalysisFile = 4;
constexpr int kAnalysisLogicalDrive = 2;
constexpr int kAnalysisPhysicalDrive = 8;
constexpr int kAnalysisPartition = 296;

// Files are read in blocks of 65,535 bytes, devices in blocks of 100 sectors.
constexpr uint32_t kAnalysisFileBlock = 0xFFFF;
constexpr uint32_t kAnalysisDeviceSectors = 100;

struct AnalysisRange {
    uint64_t start = 0;
    uint64_t length = 0;
    uint32_t block = kAnalysisFileBlock;
};

AnalysisRange FileAnalysisRange(uint64_t fileSize);
// A whole drive: cylinders x tracks per cylinder x sectors per track x bytes per sector.
AnalysisRange DriveAnalysisRange(int64_t cylinders, uint32_t tracksPerCylinder, uint32_t sectorsPerTrack,
                                 uint32_t bytesPerSector);
// The layout entry whose number is `part`; a number that matches none gives length 0.
AnalysisRange PartitionAnalysisRange(const PartitionRecord* records, uint32_t count, int part,
                                     uint32_t bytesPerSector);

// The highest value of the progress bar: length / block.
uint64_t AnalysisSteps(const AnalysisRange& range);

// Bytes to read at position (never past the end of the range).
uint32_t AnalysisReadSize(const AnalysisRange& range, uint64_t position);

uint64_t LargestCounter(const uint64_t counters[256]);

// Bar i of a chart at (left, top) of width x height, scaled to the largest
// counter; bars reach from top to the chart's bottom. With largest 0 (nothing
// counted) there is no bar: top equals the bottom.
struct ChartBar {
    int left = 0;
    int right = 0;
    int top = 0;
};
ChartBar ChartBarRect(int i, int left, int top, int width, int height, uint64_t count, uint64_t largest);

// The chart area of a client area of width x height: 13 pixels in on the
// left, top and right, 48 above the bottom (at 96 DPI, scaled to dpi).
struct ChartArea {
    int left, top, right, bottom;
};
ChartArea AnalysisChartArea(int width, int height, int dpi = 96);

// The byte value under x on the hover strip (x 15 to width - 90 at 96 DPI,
// scaled to dpi), wrapping beyond its ends.
int HoverByte(int x, int clientWidth, int dpi = 96);

// The three values of the hover strip: "0x%02X", "0x%s" (upper-case hex)
// and "%f" of count x 100 / length.
struct HoverValues {
    std::wstring byte;
    std::wstring matches;
    std::wstring percent;
};
HoverValues FormatHover(int byte, uint64_t count, uint64_t length);
