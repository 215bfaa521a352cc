// The engines' window on one source, and the memory reader.
#include "comparewindow.h"

#include <algorithm>
#include <cstring>

CompareBytes CMemoryCompareReader::Read(const CompareRequest& request) {
    const uint64_t size = size_[request.side];
    const uint64_t offset = std::min(request.offset, size);
    return {data_[request.side] + offset, size_t(std::min<uint64_t>(request.count, size - offset)), 0};
}

CCompareWindow::CCompareWindow(CCompareReader& reader, int side, size_t block, size_t lookAhead, uint64_t end)
    : reader_(reader),
      side_(side),
      size_(reader.Size(side)),
      end_(std::min(end, size_)),
      block_(std::max<size_t>(block, 1)),
      capacity_(size_t(std::clamp<uint64_t>(end_, 1, block_ + lookAhead))) {}

bool CCompareWindow::Holds(uint64_t position, size_t need) const {
    const uint64_t end = std::min(end_, position + need);
    return position >= base_ && end <= base_ + held_ && data_ != nullptr;
}

CompareRequest CCompareWindow::Prepare(uint64_t position, size_t need) {
    if (!own_) own_ = std::make_unique_for_overwrite<uint8_t[]>(capacity_);
    // Bytes already held from position on stay; a reader that answers from
    // its own memory is simply asked again for the whole stretch.
    size_t kept = 0;
    if (data_ == own_.get() && position >= base_ && position <= base_ + held_) {
        kept = HeldFrom(position);
        std::memmove(own_.get(), own_.get() + (position - base_), kept);
    }
    data_ = own_.get();
    base_ = position;
    held_ = kept;
    // A block at a time keeps both sides' blocks in the processor's cache
    // from the read to the compare. A look-ahead fills all there is room
    // for, so that the next ones find most of their bytes held and moving
    // what is kept costs less than a byte per byte compared.
    const uint64_t want =
        std::min<uint64_t>(need > block_ ? capacity_ : block_, end_ - std::min(end_, position));
    return {side_, position + kept, size_t(want - kept), own_.get() + kept};
}

uint32_t CCompareWindow::Accept(const CompareRequest& request, const CompareBytes& answer, uint64_t& failedOffset) {
    const size_t bytes = std::min(answer.bytes, request.count);
    if (answer.data && answer.data != request.buffer && bytes) {
        if (held_ == 0)
            data_ = answer.data;  // nothing kept: use the reader's memory as it is
        else
            std::memcpy(request.buffer, answer.data, bytes);
    }
    held_ += bytes;
    if (bytes == request.count) return 0;
    failedOffset = request.offset + bytes;
    // The size was known, so a short read without a reason is still a failure.
    return answer.error ? answer.error : kCompareErrorHandleEof;
}

uint32_t CCompareWindow::Hold(uint64_t position, size_t need, uint64_t& failedOffset) {
    if (Holds(position, need)) return 0;
    const CompareRequest request = Prepare(position, need);
    if (request.count == 0) return 0;
    return Accept(request, reader_.Read(request), failedOffset);
}

uint32_t CCompareWindow::HoldBoth(CCompareWindow& first, uint64_t firstPosition, CCompareWindow& second,
                                  uint64_t secondPosition, size_t need, int& failedSide, uint64_t& failedOffset) {
    const bool readFirst = !first.Holds(firstPosition, need);
    const bool readSecond = !second.Holds(secondPosition, need);
    if (readFirst && readSecond) {
        const CompareRequest a = first.Prepare(firstPosition, need);
        const CompareRequest b = second.Prepare(secondPosition, need);
        CompareBytes answerA, answerB;
        if (a.count && b.count)
            first.reader_.ReadBoth(a, b, answerA, answerB);
        else if (a.count)
            answerA = first.reader_.Read(a);
        else if (b.count)
            answerB = second.reader_.Read(b);
        failedSide = kCompareFirst;
        if (uint32_t error = first.Accept(a, answerA, failedOffset)) return error;
        failedSide = kCompareSecond;
        return second.Accept(b, answerB, failedOffset);
    }
    failedSide = kCompareFirst;
    if (readFirst) return first.Hold(firstPosition, need, failedOffset);
    failedSide = kCompareSecond;
    if (readSecond) return second.Hold(secondPosition, need, failedOffset);
    return 0;
}
