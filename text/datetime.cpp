/*
 * Converts date-time doubles to calendar fields and text, and calendar dates to day counts. A
 * value is rounded to whole milliseconds, then split into a signed day and a time of day. The day
 * is shifted by kUnixEpochDay so that CivilFromDays and DaysFromCivil can work on it; both count
 * from 1970-01-01 and treat each year as starting in March. AppendDateTime writes fields by
 * pattern tokens, and only after decoding has succeeded, so a failure appends nothing.
 */
#include "text/datetime.h"

#include <cmath>

#include "text/names.h"

namespace {

// Day numbers of 0001-01-01 and 9999-12-31.
constexpr std::int64_t kFirstDay = -693'593;
// RoundToMilliseconds and DecodeDateTime both bound values by these, so a decoded year lies in 1
// to 9999 and fits four digits.
constexpr std::int64_t kLastDay = 2'958'465;
// Proleptic Gregorian date of a count of days since 1970-01-01.
void CivilFromDays(std::int64_t z, int& y, int& m, int& d) {
    // Shifts the count to start on 0000-03-01 so that each leap day falls at the end of a year.
    // Example: z = 0 gives era 4, doe 135,080, yoe 369, doy 306 and mp 10, which is 1 January
    // 1970.
    z += 719'468;
    // Floor division for negative counts; each era is 400 years of 146,097 days.
    const std::int64_t era = (z >= 0 ? z : z - 146'096) / 146'097;
    const auto doe = static_cast<unsigned>(z - era * 146'097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36'524 - doe / 146'096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // mp counts months from March (0) to February (11); each five such months span 153 days.
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2));
}

// Collects digits lowest first, pads with zeros to width, then copies them back in order: 7 at
// width 2 gives "07", and 2024 at width 1 stays "2024".
void AppendDigits(std::string& out, int value, int width) {
    char buf[12];
    int n = 0;
    do {
        buf[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = n; i < width; ++i)
        out += '0';
    while (n > 0)
        out += buf[--n];
}

bool StartsWithIgnoringCase(std::string_view text, std::size_t at, std::string_view token) {
    // Only the text side is folded, so tokens must be lower case; callers keep at below
    // text.size().
    if (text.size() - at < token.size()) return false;
    for (std::size_t i = 0; i < token.size(); ++i) {
        if (LowerAscii(text[at + i]) != token[i]) return false;
    }
    return true;
}

}  // namespace

std::int64_t DaysFromCivil(std::int64_t year, int month, int day) {
    // January and February count with the previous year, as in CivilFromDays. Example: 2000-03-01
    // gives era 5, yoe 0, doy 0, so 5 × 146,097 − 719,468 = 11,017.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const std::int64_t yoe = year - era * 400;
    const std::int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146'097 + doe - 719'468;
}

bool RoundToMilliseconds(DateTime value, std::int64_t& msecs) {
    if (!std::isfinite(value)) return false;
    // Checked before conversion so that no out-of-range value becomes an integer.
    if (value < static_cast<double>(kFirstDay - 1) || value > static_cast<double>(kLastDay + 1))
        return false;
    // Example: 0.5 scales to 43,200,000, that is noon.
    const Extended scaled = static_cast<Extended>(value) * static_cast<Extended>(kMSecsPerDay);
    msecs = static_cast<std::int64_t>(std::nearbyint(scaled));  // halves to even
    return true;
}

bool DecodeDateTime(DateTime value, DateTimeFields& f) {
    std::int64_t msecs = 0;
    if (!RoundToMilliseconds(value, msecs)) return false;
    // Splitting on the magnitude turns −1.25 into day −1 with 21,600,000 ms, that is 1899-12-29
    // 06:00.
    const std::int64_t magnitude = msecs < 0 ? -msecs : msecs;
    const std::int64_t day = (msecs < 0 ? -1 : 1) * (magnitude / kMSecsPerDay);
    // Rechecked because rounding near the bounds can still land one day outside the range.
    if (day < kFirstDay || day > kLastDay) return false;
    const auto msOfDay = static_cast<int>(magnitude % kMSecsPerDay);
    CivilFromDays(day - kUnixEpochDay, f.year, f.month, f.day);
    f.hour = msOfDay / 3'600'000;
    f.minute = msOfDay / 60'000 % 60;
    f.second = msOfDay / 1000 % 60;
    f.milliSecond = msOfDay % 1000;
    return true;
}

bool AppendDateTime(std::string& out, std::string_view pattern, DateTime value) {
    DateTimeFields f;
    if (!DecodeDateTime(value, f)) return false;
    std::size_t i = 0;
    while (i < pattern.size()) {
        // Longer tokens are tried before their short forms ("hh" before "h", "nn" before "n"), and
        // "mm" always means month. Example: "yyyy/mm/dd hh:nn" with 0.5 gives "1899/12/30 12:00".
        if (StartsWithIgnoringCase(pattern, i, "yyyy")) {
            AppendDigits(out, f.year, 4), i += 4;
        } else if (StartsWithIgnoringCase(pattern, i, "mm")) {
            AppendDigits(out, f.month, 2), i += 2;
        } else if (StartsWithIgnoringCase(pattern, i, "dd")) {
            AppendDigits(out, f.day, 2), i += 2;
        } else if (StartsWithIgnoringCase(pattern, i, "hh")) {
            AppendDigits(out, f.hour, 2), i += 2;
        } else if (StartsWithIgnoringCase(pattern, i, "h")) {
            AppendDigits(out, f.hour, 1), i += 1;
        } else if (StartsWithIgnoringCase(pattern, i, "nn")) {
            AppendDigits(out, f.minute, 2), i += 2;
        } else if (StartsWithIgnoringCase(pattern, i, "n")) {
            AppendDigits(out, f.minute, 1), i += 1;
        } else if (StartsWithIgnoringCase(pattern, i, "ss")) {
            AppendDigits(out, f.second, 2), i += 2;
        } else if (StartsWithIgnoringCase(pattern, i, "zzz")) {
            AppendDigits(out, f.milliSecond, 3), i += 3;
        } else {
            out += pattern[i++];  // '/' and ':' are the fixed separators themselves
        }
    }
    return true;
}

double SecondsBetween(DateTime a, DateTime b) {
    // The order of the arguments does not matter; values 1/24 of a day apart give 3,600.
    return std::fabs(a - b) * 86'400.0;
}
