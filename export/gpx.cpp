#include "export/gpx.h"

#include <cmath>

#include "export/xmltext.h"
#include "text/numtext.h"

namespace {

constexpr std::int64_t kMsPerMinute = 60'000;

// Milliseconds since 1970 of the calendar fields of a date-time value, as
// the project shows them (a negative value keeps its day and counts its time
// of day forward).
std::optional<std::int64_t> MillisecondsOf(DateTime value) {
    DateTimeFields f;
    if (!DecodeDateTime(value, f)) return std::nullopt;
    const std::int64_t msOfDay =
        ((f.hour * 60LL + f.minute) * 60 + f.second) * 1000 + f.milliSecond;
    return DaysFromCivil(f.year, f.month, f.day) * kMSecsPerDay + msOfDay;
}

// The date-time value whose fields are those of `ms` since 1970: the inverse
// of MillisecondsOf, exact once rounded to milliseconds again.
DateTime DateTimeOf(std::int64_t ms) {
    const std::int64_t day = FloorDiv(ms, kMSecsPerDay);
    const Extended fraction =
        static_cast<Extended>(ms - day * kMSecsPerDay) / static_cast<Extended>(kMSecsPerDay);
    const std::int64_t dayNumber = day + kUnixEpochDay;
    return static_cast<DateTime>(dayNumber >= 0 ? dayNumber + fraction : dayNumber - fraction);
}

// "2024-05-03T05:07:09.250Z"; false when the instant cannot be shown.
bool AppendUtcTime(std::string& out, std::int64_t utcMs) {
    if (!AppendDateTime(out, "yyyy-mm-ddThh:nn:ss.zzz", DateTimeOf(utcMs))) return false;
    out += 'Z';
    return true;
}

// The course in [0, 360) as it will be printed with two decimals.
Extended NormalCourse(Extended c) {
    c = std::fmod(c, Extended(360));
    if (c < 0) c += 360;
    return c >= 359.995L ? Extended(0) : c;
}

// The longitude as written: GPX allows -180 <= lon < 180, so a value that
// prints as 180 is written as the same meridian at -180. Nothing for a value
// beyond +-180 or not finite.
std::optional<std::string> LongitudeText(Extended lon) {
    if (!std::isfinite(lon)) return std::nullopt;
    std::string text;
    AppendFixed(text, lon, 9);
    if (text == "180.000000000") return "-180.000000000";
    if (std::fabs(lon) > 180) return std::nullopt;
    return text;
}

// An elevation a reader can use: readers refuse decimals of more than 24
// digits, and 100 km and more above or below the sea is a damaged record.
bool UsableElevation(Extended alt) {
    return std::isfinite(alt) && std::fabs(alt) < 100'000;
}

bool AppendPoint(std::string& out, const GpxSample& s, const LocalToUtc& toUtc) {
    if (!std::isfinite(s.lat) || std::fabs(s.lat) > 90) return false;
    const auto lon = LongitudeText(s.lon);
    if (!lon) return false;
    const auto localMs = MillisecondsOf(s.dateTime);
    if (!localMs) return false;
    const auto utcMs = toUtc(*localMs);
    if (!utcMs) return false;
    std::string time;
    if (!AppendUtcTime(time, *utcMs)) return false;

    out += "<trkpt lat=\"";
    AppendFixed(out, s.lat, 9);
    out += "\" lon=\"";
    out += *lon;
    out += "\">";
    if (UsableElevation(s.alt)) {
        out += "<ele>";
        AppendFixed(out, s.alt, 2);
        out += "</ele>";
    }
    out += "<time>" + time + "</time>";
    const bool speed = std::isfinite(s.speedKmh) && s.speedKmh >= 0;
    const bool course = std::isfinite(s.courseDeg);
    if (speed || course) {
        out += "<extensions><gpxtpx:TrackPointExtension>";
        if (speed) {
            out += "<gpxtpx:speed>";
            AppendFixed(out, s.speedKmh / 3.6L, 3);
            out += "</gpxtpx:speed>";
        }
        if (course) {
            out += "<gpxtpx:course>";
            AppendFixed(out, NormalCourse(s.courseDeg), 2);
            out += "</gpxtpx:course>";
        }
        out += "</gpxtpx:TrackPointExtension></extensions>";
    }
    out += "</trkpt>\n";
    return true;
}

bool TakeDigits(std::string_view& text, std::size_t count, int& value) {
    if (text.size() < count) return false;
    value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (text[i] < '0' || text[i] > '9') return false;
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(count);
    return true;
}

}  // namespace

LocalToUtc FixedUtcOffset(int minutes) {
    return [offset = minutes * kMsPerMinute](std::int64_t localMs) -> std::optional<std::int64_t> {
        return localMs - offset;
    };
}

std::optional<int> ParseUtcOffset(std::string_view text) {
    if (text == "Z" || text == "z") return 0;
    if (text.empty() || (text[0] != '+' && text[0] != '-')) return std::nullopt;
    const int sign = text[0] == '-' ? -1 : 1;
    text.remove_prefix(1);
    // Hours of one or two digits, then minutes after a colon or, after two
    // digits of hours, straight after them: +9, +09, +9:30, +09:30, +0930.
    const std::size_t colon = text.find(':');
    const std::size_t hourDigits = colon != std::string_view::npos ? colon
                                   : text.size() == 4              ? 2
                                                                   : text.size();
    if (hourDigits < 1 || hourDigits > 2) return std::nullopt;
    int hours = 0, minutes = 0;
    if (!TakeDigits(text, hourDigits, hours)) return std::nullopt;
    if (!text.empty()) {
        if (colon != std::string_view::npos) text.remove_prefix(1);
        if (!TakeDigits(text, 2, minutes) || !text.empty()) return std::nullopt;
    }
    if (minutes > 59 || hours * 60 + minutes > 14 * 60) return std::nullopt;
    return sign * (hours * 60 + minutes);
}

std::string GpxText(const std::vector<GpxLap>& laps, const LocalToUtc& toUtc) {
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<gpx version=\"1.1\" creator=\"Laprix2Quorbel\""
        " xmlns=\"http://www.topografix.com/GPX/1/1\""
        " xmlns:gpxtpx=\"http://www.garmin.com/xmlschemas/TrackPointExtension/v2\""
        " xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\""
        " xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1"
        " http://www.topografix.com/GPX/1/1/gpx.xsd"
        " http://www.garmin.com/xmlschemas/TrackPointExtension/v2"
        " http://www.garmin.com/xmlschemas/TrackPointExtensionv2.xsd\">\n";
    for (const GpxLap& lap : laps) {
        out += "<trk>\n<name>";
        AppendXmlText(out, lap.name);
        out += "</name>\n<desc>";
        AppendXmlText(out, lap.desc);
        out += "</desc>\n<trkseg>\n";
        for (const GpxSample& s : lap.samples)
            AppendPoint(out, s, toUtc);
        out += "</trkseg>\n</trk>\n";
    }
    out += "</gpx>\n";
    return out;
}
