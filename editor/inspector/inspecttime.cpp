// The time rows: time_t (32 and 64 bits), FILETIME, DOS date and time and
// OLE automation dates, shown and typed in ISO 8601 form, all in UTC.
#include "inspectparts.h"

#include <bit>
#include <cmath>
#include <cstdio>

namespace inspect {
namespace {

// A tick is 100 ns, the unit of FILETIME. Every row's time passes through ticks counted from 1601,
// whatever its own unit and epoch.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerDay = 86400 * kTicksPerSecond;

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and
// back (H. Hinnant's civil calendar algorithms).
constexpr int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, so January and February belong to the year before and a leap
    // day falls at the year's end. Month and day are not checked; callers validate them first.
    y -= m <= 2;
    // An era is 400 years, or 146097 days. Subtracting 399 for negative years makes the division
    // round down, which keeps yoe within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    const unsigned doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For that last date y is 1969,
    // era 4, yoe 369 and doy 306, so doe is 135080 and the result is 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

struct Civil {
    int64_t year;
    unsigned month, day;
};

Civil CivilFromDays(int64_t z) {
    // Shifts the origin to 0000-03-01, the start of an era, so that the steps of DaysFromCivil can
    // be undone.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    // Takes the leap days out before dividing by 365. The last term is 1 only on the era's final
    // day, which would otherwise land in a year 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    // mp counts months from March, so 10 and 11 are January and February, and the year returned is
    // one higher for them.
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {int64_t(yoe) + era * 400 + (m <= 2), m, d};
}

// The month must be 1 to 12, since it indexes the table; callers test it earlier in the same
// condition.
unsigned DaysInMonth(int64_t year, unsigned month) {
    static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

// Rounds toward negative infinity, where plain division rounds toward zero. One tick before 1601
// must fall on day -1, not day 0, or the time within the day would be negative.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// This is -134774, as 1601 lies before 1970.
constexpr int64_t kEpoch1601 = DaysFromCivil(1601, 1, 1);
// FILETIME ticks of a day count since 1970 (within the rows' ranges, so no
// overflow).
constexpr int64_t TicksOfDays(int64_t daysSince1970) { return (daysSince1970 - kEpoch1601) * kTicksPerDay; }

// The rows show years 1 to 9999, the four-digit years of ISO 8601.
constexpr int64_t kFirstTicks = TicksOfDays(DaysFromCivil(1, 1, 1));
// Exclusive, so the last tick of 9999 is still shown.
constexpr int64_t kEndTicks = TicksOfDays(DaysFromCivil(10000, 1, 1));

// FILETIME ticks in ISO form; the fraction has fractionDigits digits (at most
// 7) and is left out when it is zero.
std::string IsoText(int64_t ticks, int fractionDigits) {
    // Flooring keeps inDay from 0 up to a day less one tick, also before 1601: ticks of -1 give
    // 1600-12-31 23:59:59.9999999.
    const int64_t days = FloorDiv(ticks, kTicksPerDay);
    int64_t inDay = ticks - days * kTicksPerDay;
    const Civil date = CivilFromDays(days + kEpoch1601);
    const int64_t seconds = inDay / kTicksPerSecond;
    const int64_t fraction = inDay % kTicksPerSecond;
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02u %02lld:%02lld:%02lld", static_cast<long long>(date.year),
                  date.month, date.day, static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
    std::string out = text;
    if (fraction != 0 && fractionDigits > 0) {
        std::snprintf(text, sizeof text, ".%07lld", static_cast<long long>(fraction));
        // Copies the point and the leading digits, cutting without rounding: half a second with
        // three digits is ".500". OLE times are already whole milliseconds, so only zeros are cut
        // from them.
        out.append(text, size_t(1 + fractionDigits));
    }
    return out;
}

// Reading and typing share these limits, so a row accepts the range it shows. The range text is
// the message for a refused value.
struct TimeKind {
    unsigned width;
    int fractionDigits;  // in the text; 0 for whole seconds
    int64_t first, end;  // the ticks shown: first <= t < end
    const wchar_t* range;
};

// 1980-01-01 to 2107-12-31 23:59:58 in steps of two seconds.
constexpr int64_t kDosFirst = TicksOfDays(DaysFromCivil(1980, 1, 1));
// A second less than the start of 2108, which leaves 23:59:58 as the last time and excludes
// 23:59:59.
constexpr int64_t kDosEnd = TicksOfDays(DaysFromCivil(2108, 1, 1)) - kTicksPerSecond;
// OLE dates are days since 1899-12-30 (a double); shown from the year 100
// to 9999 to the millisecond: the double keeps at least that much there.
constexpr int64_t kOleEpochDays = DaysFromCivil(1899, 12, 30);
constexpr int64_t kOleFirst = TicksOfDays(DaysFromCivil(100, 1, 1));
constexpr int64_t kTicksPerMillisecond = 10000;

TimeKind KindOf(InspectorType type) {
    switch (type) {
    case InspectorType::TimeT32:
        // 2^31 seconds either side of 1970, computed in 64 bits.
        return {4, 0, TicksOfDays(0) - int64_t(2147483648) * kTicksPerSecond,
                TicksOfDays(0) + int64_t(2147483648) * kTicksPerSecond,
                L"A 32-bit time_t is a UTC time in whole seconds from 1901-12-13 20:45:52 to 2038-01-19 03:14:07."};
    case InspectorType::TimeT64:
        return {8, 0, kFirstTicks, kEndTicks,
                L"A 64-bit time_t is shown as a UTC time in whole seconds from 0001-01-01 00:00:00 to 9999-12-31 "
                L"23:59:59."};
    case InspectorType::FileTime:
        // Starts at 0 because a FILETIME is unsigned and cannot be before 1601.
        return {8, 7, 0, kEndTicks,
                L"A FILETIME is a UTC time from 1601-01-01 00:00:00 to 9999-12-31 23:59:59.9999999."};
    case InspectorType::DosDateTime:
        return {4, 0, kDosFirst, kDosEnd,
                L"A DOS date and time is from 1980-01-01 00:00:00 to 2107-12-31 23:59:58, in steps of 2 seconds."};
    default:
        return {8, 3, kOleFirst, kEndTicks,
                L"An OLE date is from 0100-01-01 00:00:00 to 9999-12-31 23:59:59.999, to the millisecond."};
    }
}

// OutOfRange is a time beyond what the row shows; Invalid is a DOS value whose fields form no date
// or time. In both cases the ticks must not be used.
enum class TimeRead { Time, OutOfRange, Invalid };

// The bytes' time as FILETIME ticks (may be negative: before 1601).
TimeRead ReadTime(InspectorType type, uint64_t raw, int64_t& ticks) {
    const TimeKind kind = KindOf(type);
    switch (type) {
    case InspectorType::TimeT32: {
        // The cast to int32_t restores the sign: FFFFFFFF is -1, or 1969-12-31 23:59:59. Every
        // 32-bit value is within the range, so none is tested.
        ticks = TicksOfDays(0) + int64_t(int32_t(uint32_t(raw))) * kTicksPerSecond;
        return TimeRead::Time;
    }
    case InspectorType::TimeT64: {
        const int64_t seconds = int64_t(raw);
        const int64_t base = TicksOfDays(0) / kTicksPerSecond;
        // Compared in seconds, before the multiplication, because a large 64-bit value would
        // overflow as ticks.
        if (seconds < kind.first / kTicksPerSecond - base || seconds >= kind.end / kTicksPerSecond - base)
            return TimeRead::OutOfRange;
        ticks = (seconds + base) * kTicksPerSecond;
        return TimeRead::Time;
    }
    case InspectorType::FileTime: {
        // Compared unsigned, so a value with its top bit set is too large rather than negative.
        if (raw >= uint64_t(kind.end)) return TimeRead::OutOfRange;
        ticks = int64_t(raw);
        return TimeRead::Time;
    }
    case InspectorType::DosDateTime: {
        // The time is the low word and the date the high one. 0x58A63905 has date 58A6, which is
        // 44 years after 1980, month 5, day 6, and time 3905, which is 07:08 and 5 two-second
        // steps: 2024-05-06 07:08:10.
        const unsigned time = unsigned(raw & 0xFFFF), date = unsigned(raw >> 16);
        const unsigned second = (time & 0x1F) * 2, minute = (time >> 5) & 0x3F, hour = time >> 11;
        const unsigned day = date & 0x1F, month = (date >> 5) & 0xF;
        const int64_t year = 1980 + (date >> 9);
        // The bit fields can hold more than a clock or calendar does, such as minute 63 or month
        // 15, and four zero bytes give month 0 and day 0. The month is tested before DaysInMonth
        // uses it.
        if (second > 58 || minute > 59 || hour > 23 || month < 1 || month > 12 || day < 1 ||
            day > DaysInMonth(year, month))
            return TimeRead::Invalid;
        ticks = TicksOfDays(DaysFromCivil(year, month, day)) + int64_t(hour * 3600 + minute * 60 + second) * kTicksPerSecond;
        return TimeRead::Time;
    }
    default: {
        // The range test below is negated so that a NaN, which fails both comparisons, counts as
        // out of range.
        const double days = std::bit_cast<double>(raw);
        // Before 1899-12-30 the whole part counts days back and the fraction
        // is still the time of that day: -1.25 is 1899-12-29 06:00.
        if (!(days > -657435.0 && days < 2958466.0)) return TimeRead::OutOfRange;
        const double whole = std::trunc(days);
        const double fraction = std::fabs(days - whole);
        // Rounding can give a full 86400000; being added to the day's ticks, it simply becomes
        // midnight of the next day.
        const int64_t milliseconds = int64_t(std::nearbyint(fraction * 86400000.0));
        ticks = TicksOfDays(kOleEpochDays + int64_t(whole)) + milliseconds * kTicksPerMillisecond;
        // The last doubles before 2958466 round up to the year 10000.
        return ticks < kind.end ? TimeRead::Time : TimeRead::OutOfRange;
    }
    }
}

// "2024-05-06 07:08:09" or "2024-05-06T07:08:09.5Z": ISO 8601 with the date,
// optionally hours and minutes, seconds and a fraction.
struct TypedTime {
    int64_t ticks = 0;
    int fractionDigits = 0;
};

std::optional<TypedTime> ParseIsoTime(std::wstring_view text) {
    std::string s;
    if (!Narrow(TrimSpaces(text), s)) return std::nullopt;
    // The Z is optional because the time is UTC anyway. An offset such as "+02:00" is refused by
    // the steps below.
    if (!s.empty() && (s.back() == 'Z' || s.back() == 'z')) s.pop_back();
    size_t i = 0;
    // Takes exactly the given number of digits and moves i past them, so "2024-5-6" is refused for
    // its one-digit month.
    auto number = [&](size_t digits, unsigned& value) {
        value = 0;
        for (size_t k = 0; k < digits; ++k, ++i) {
            if (i >= s.size() || s[i] < '0' || s[i] > '9') return false;
            value = value * 10 + unsigned(s[i] - '0');
        }
        return true;
    };
    // Moves on even when the character differs, so the parse must stop on false, as each use does.
    auto expect = [&](char c) { return i < s.size() && s[i++] == c; };
    unsigned year, month, day, hour = 0, minute = 0, second = 0;
    if (!number(4, year) || !expect('-') || !number(2, month) || !expect('-') || !number(2, day)) return std::nullopt;
    TypedTime typed;
    int64_t fraction = 0;
    // A date alone means midnight.
    if (i < s.size()) {
        if (s[i] != ' ' && s[i] != 'T' && s[i] != 't') return std::nullopt;
        ++i;
        if (!number(2, hour) || !expect(':') || !number(2, minute)) return std::nullopt;
        if (i < s.size()) {
            if (!expect(':') || !number(2, second)) return std::nullopt;
            if (i < s.size()) {
                if (!expect('.') || i == s.size()) return std::nullopt;
                for (; i < s.size(); ++i) {
                    // An eighth digit is refused, even a zero, since a tick is the seventh
                    // decimal.
                    if (s[i] < '0' || s[i] > '9' || typed.fractionDigits == 7) return std::nullopt;
                    fraction = fraction * 10 + (s[i] - '0');
                    ++typed.fractionDigits;
                }
                // Scales the fraction to ticks: ".5" is read as 5 and becomes 5000000.
                for (int k = typed.fractionDigits; k < 7; ++k) fraction *= 10;
            }
        }
    }
    // Neither hour 24 nor a leap second 60 is taken. Year 0000 passes here but lies before the
    // first tick of every row, so ParseTimeRow refuses it.
    if (month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59)
        return std::nullopt;
    typed.ticks = TicksOfDays(DaysFromCivil(year, month, day)) +
                  int64_t(hour * 3600 + minute * 60 + second) * kTicksPerSecond + fraction;
    return typed;
}

}  // namespace

// Gives nothing when bytes are missing or unreadable, or when they hold no time the row can show;
// otherwise the ticks are those FormatTimeRow prints.
std::optional<int64_t> TimeRowTicks(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    const TimeKind kind = KindOf(type);
    if (FetchBytes(bytes, kind.width) != Fetch::Ok) return std::nullopt;
    int64_t ticks = 0;
    if (ReadTime(type, ReadUnsigned(bytes.bytes.data(), kind.width, bigEndian), ticks) != TimeRead::Time)
        return std::nullopt;
    return ticks;
}

std::wstring FormatTimeRow(InspectorType type, const InspectorBytes& bytes, bool bigEndian) {
    const TimeKind kind = KindOf(type);
    const Fetch fetch = FetchBytes(bytes, kind.width);
    if (fetch != Fetch::Ok) return FetchText(fetch);
    int64_t ticks = 0;
    switch (ReadTime(type, ReadUnsigned(bytes.bytes.data(), kind.width, bigEndian), ticks)) {
    case TimeRead::Time: return Widen(IsoText(ticks, kind.fractionDigits));
    case TimeRead::OutOfRange: return L"out of range";
    default: return L"invalid";
    }
}

InspectorParse ParseTimeRow(InspectorType type, std::wstring_view text, bool bigEndian) {
    const TimeKind kind = KindOf(type);
    const auto typed = ParseIsoTime(text);
    // Digits are counted as typed, so a whole-second row refuses even ".0" instead of dropping it.
    if (!typed || typed->fractionDigits > kind.fractionDigits || typed->ticks < kind.first ||
        typed->ticks >= kind.end)
        return Refused(kind.range);
    const int64_t ticks = typed->ticks;
    // Back to seconds since 1970, negative for earlier times. Only the time_t rows use it, and
    // their fraction is already known to be zero.
    const int64_t seconds = FloorDiv(ticks, kTicksPerSecond) - TicksOfDays(0) / kTicksPerSecond;
    uint64_t raw = 0;
    switch (type) {
    case InspectorType::TimeT32:
    case InspectorType::TimeT64: raw = uint64_t(seconds); break;
    case InspectorType::FileTime: raw = uint64_t(ticks); break;
    case InspectorType::DosDateTime: {
        const int64_t days = FloorDiv(ticks, kTicksPerDay);
        const unsigned inDay = unsigned((ticks - days * kTicksPerDay) / kTicksPerSecond);
        // An odd second has no DOS form and is refused, not rounded.
        if (inDay % 2 != 0) return Refused(kind.range);
        const Civil date = CivilFromDays(days + kEpoch1601);
        // The range check keeps the year offset within 0 to 127, which fits its seven bits.
        // 2024-05-06 gives 44 << 9 | 5 << 5 | 6 = 0x58A6.
        const unsigned dosDate = unsigned(date.year - 1980) << 9 | date.month << 5 | date.day;
        const unsigned dosTime = (inDay / 3600) << 11 | (inDay / 60 % 60) << 5 | (inDay % 60) / 2;
        raw = uint64_t(dosDate) << 16 | dosTime;
        break;
    }
    default: {
        const int64_t days = FloorDiv(ticks, kTicksPerDay);
        const double dayIndex = double(days + kEpoch1601 - kOleEpochDays);
        const double fraction = double(ticks - days * kTicksPerDay) / double(kTicksPerDay);
        // Before the epoch the fraction is subtracted, as ReadTime expects: 1899-12-29 06:00 has
        // dayIndex -1 and fraction 0.25, giving -1.25. Adding it would give -0.75, which reads as
        // 18:00 on 1899-12-30.
        const double value = dayIndex >= 0 ? dayIndex + fraction : dayIndex - fraction;
        // The last millisecond of 9999 can round up to the next year.
        if (!(value < 2958466.0)) return Refused(kind.range);
        raw = std::bit_cast<uint64_t>(value);
        break;
    }
    }
    std::vector<uint8_t> out;
    // The kind's width decides how many bytes are written, so a 32-bit time_t before 1970 keeps
    // the low four bytes of its two's complement.
    StoreUnsigned(out, raw, kind.width, bigEndian);
    return Accepted(std::move(out));
}

}  // namespace inspect

// Takes ticks from 1601 in UTC and shows up to seven decimals, none for a whole second. It checks
// no range itself, unlike the rows.
std::wstring FormatIsoTime(int64_t fileTimeTicks) { return inspect::Widen(inspect::IsoText(fileTimeTicks, 7)); }
