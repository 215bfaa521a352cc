// Mapped reads: windows of a file mapped for reading, and the guard that turns
// a fault in a view (an in-page error on Windows; under Wine, a view of a file
// cut short faults as an access violation) into an error code. The guard
// captures the thread's registers where it starts; the handler resumes the
// thread there with the error set, so the faulting work is abandoned without
// unwinding through the exception dispatch.
#include "mappedread.h"

#include <winternl.h>

#include <algorithm>
#include <mutex>

namespace {

// Bytes mapped at once: a view costs a system call, and its pages count in
// the working set until it goes.
constexpr uint64_t kWindow = uint64_t(32) << 20;
constexpr uint64_t kGranularity = 64 * 1024;  // where views may begin

struct Guard {
    const uint8_t* first = nullptr;
    const uint8_t* last = nullptr;
    CONTEXT* volatile resume = nullptr;
    volatile DWORD error = 0;
};
thread_local Guard* t_guard = nullptr;

DWORD ErrorOfFault(const EXCEPTION_RECORD& record) {
    if (record.ExceptionCode == EXCEPTION_IN_PAGE_ERROR && record.NumberParameters >= 3) {
        const ULONG error = RtlNtStatusToDosError(NTSTATUS(record.ExceptionInformation[2]));
        if (error && error != ERROR_MR_MID_NOT_FOUND) return error;
        return ERROR_READ_FAULT;
    }
    return ERROR_HANDLE_EOF;  // the bytes are gone: the file was cut behind the view
}

LONG CALLBACK OnFault(EXCEPTION_POINTERS* pointers) {
    Guard* guard = t_guard;
    const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
    if (!guard || !guard->resume || record.NumberParameters < 2) return EXCEPTION_CONTINUE_SEARCH;
    if (record.ExceptionCode != EXCEPTION_IN_PAGE_ERROR && record.ExceptionCode != EXCEPTION_ACCESS_VIOLATION)
        return EXCEPTION_CONTINUE_SEARCH;
    const auto* at = reinterpret_cast<const uint8_t*>(record.ExceptionInformation[1]);
    if (at < guard->first || at >= guard->last) return EXCEPTION_CONTINUE_SEARCH;
    guard->error = ErrorOfFault(record);
    CONTEXT* resume = guard->resume;
    guard->resume = nullptr;
    *pointers->ContextRecord = *resume;
    return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

DWORD RunGuardedRead(const void* first, const void* last, void (*fn)(void* context), void* context) {
    static std::once_flag installed;
    std::call_once(installed, [] { AddVectoredExceptionHandler(1, OnFault); });
    Guard guard;
    guard.first = static_cast<const uint8_t*>(first);
    guard.last = static_cast<const uint8_t*>(last);
    // Put back when the run ends, also by an exception of fn.
    struct Scope {
        Guard* outer = t_guard;
        ~Scope() { t_guard = outer; }
    } scope;
    t_guard = &guard;
    alignas(16) CONTEXT resume;
    RtlCaptureContext(&resume);
    // A fault resumes here a second time, with the error set.
    if (guard.error) return guard.error;
    guard.resume = &resume;
    fn(context);
    guard.resume = nullptr;
    return 0;
}

bool CMappedReader::Cover(uint64_t offset, uint64_t count) {
    if (view_ && offset >= viewStart_ && offset + count <= viewStart_ + viewLength_) return true;
    if (!mapping_) {
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(file_, &size) || size.QuadPart <= 0) return false;
        mapping_.Reset(CreateFileMappingW(file_, nullptr, PAGE_READONLY, 0, 0, nullptr));
        if (!mapping_) return false;
        mappingSize_ = uint64_t(size.QuadPart);
    }
    if (offset > mappingSize_ || count > mappingSize_ - offset) return false;
    view_.Reset();
    const uint64_t start = offset / kGranularity * kGranularity;
    const uint64_t length = std::min(std::max(kWindow, offset + count - start), mappingSize_ - start);
    if (length > SIZE_MAX) return false;
    view_.Reset(MapViewOfFile(mapping_.Get(), FILE_MAP_READ, DWORD(start >> 32), DWORD(start), SIZE_T(length)));
    if (!view_) return false;
    viewStart_ = start;
    viewLength_ = length;
    return true;
}

MappedVisit CMappedReader::Visit(uint64_t offset, uint64_t count,
                                 void (*visit)(void* context, const uint8_t* bytes, size_t count), void* context) {
    if (count == 0 || count > SIZE_MAX || !Cover(offset, count)) return {};
    const uint8_t* bytes = static_cast<const uint8_t*>(view_.Get()) + (offset - viewStart_);
    struct Call {
        void (*visit)(void*, const uint8_t*, size_t);
        void* context;
        const uint8_t* bytes;
        size_t count;
    } call{visit, context, bytes, size_t(count)};
    const DWORD error = RunGuardedRead(
        bytes, bytes + count, [](void* c) {
            const Call& call = *static_cast<Call*>(c);
            call.visit(call.context, call.bytes, call.count);
        },
        &call);
    return {true, error};
}
