// The analysis's arithmetic.
#include "analysis.h"

#include "dpiscale.h"

#include <algorithm>
#include <cstdio>

// Turns a source's size or geometry into a byte range, and finished counts into bar edges and
// hover text, with no state kept between calls. The range functions set start, length and block;
// AnalysisSteps and AnalysisReadSize then work from that range alone. Bars of one chart share a
// scale only if each gets the same LargestCounter result.
AnalysisRange FileAnalysisRange(uint64_t fileSize) { return {0, fileSize, kAnalysisFileBlock}; }

AnalysisRange DriveAnalysisRange(int64_t cylinders, uint32_t tracksPerCylinder, uint32_t sectorsPerTrack,
                                 uint32_t bytesPerSector) {
    AnalysisRange r;
    r.block = kAnalysisDeviceSectors * bytesPerSector;
    // Widened before the first multiplication, so the whole product is 64-bit.
    if (cylinders > 0)
        r.length = uint64_t(cylinders) * tracksPerCylinder * sectorsPerTrack * bytesPerSector;
    return r;
}

AnalysisRange PartitionAnalysisRange(const PartitionRecord* records, uint32_t count, int part,
                                     uint32_t bytesPerSector) {
    AnalysisRange r;
    r.block = kAnalysisDeviceSectors * bytesPerSector;
    for (uint32_t i = 0; i < count; ++i) {
        if (part < 0 || records[i].PartitionNumber != uint32_t(part)) continue;
        // A negative value cast to unsigned would become a huge range; stopping here leaves length
        // 0.
        if (records[i].StartingOffset < 0 || records[i].PartitionLength < 0) break;
        r.start = uint64_t(records[i].StartingOffset);
        r.length = uint64_t(records[i].PartitionLength);
        break;
    }
    return r;
}

// Rounds down: 100,000 bytes in blocks of 65,535 give 1 step but take two reads, the second of
// 34,465 bytes.
uint64_t AnalysisSteps(const AnalysisRange& range) { return range.block ? range.length / range.block : 0; }

uint32_t AnalysisReadSize(const AnalysisRange& range, uint64_t position) {
    const uint64_t end = range.start + range.length;
    if (position >= end) return 0;
    return uint32_t(std::min<uint64_t>(range.block, end - position));
}

uint64_t LargestCounter(const uint64_t counters[256]) { return *std::max_element(counters, counters + 256); }

ChartBar ChartBarRect(int i, int left, int top, int width, int height, uint64_t count, uint64_t largest) {
    ChartBar bar;
    // Each right edge uses the next bar's left formula, so rounding leaves no gaps: at width 300,
    // bar 5 spans 5 to 7.
    bar.left = left + int(int64_t(i) * width / 256);
    bar.right = left + int(int64_t(i + 1) * width / 256);
    const int bottom = top + height;
    bar.top = bottom;
    if (largest > 0 && height > 0) {
        // count <= largest, so the product fits when done in floating point for huge counts
        const double h = double(count) * double(height) / double(largest);
        bar.top = bottom - int(h);
    }
    return bar;
}

ChartArea AnalysisChartArea(int width, int height, int dpi) {
    const int margin = ScaleToDpi(13, dpi);
    return {margin, margin, width - margin, height - ScaleToDpi(48, dpi)};
}

int HoverByte(int x, int clientWidth, int dpi) {
    const int strip = clientWidth - ScaleToDpi(105, dpi);
    if (strip <= 0) return 0;
    return int((int64_t(x) - ScaleToDpi(15, dpi)) * 256 / strip) & 0xFF;
}

HoverValues FormatHover(int byte, uint64_t count, uint64_t length) {
    wchar_t text[64];
    HoverValues v;
    swprintf(text, 64, L"0x%02X", unsigned(byte & 0xFF));
    v.byte = text;
    swprintf(text, 64, L"0x%llX", static_cast<unsigned long long>(count));
    v.matches = text;
    swprintf(text, 64, L"%f", length ? double(count) * 100.0 / double(length) : 0.0);
    v.percent = text;
    return v;
}
