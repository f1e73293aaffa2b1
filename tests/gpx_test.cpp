/*
 * Tests the GPX writer by writing each document into a scratch folder and reading it back with two
 * outside tools. xmllint checks that the XML is well formed and answers XPath queries; gpsbabel
 * turns the track points into unicsv rows. Write must come before XPath or Babel, because both
 * read the file at path. Babel also leaves the CSV header line in header for the caller to check.
 * The offset parser and conversion through the machine's zone rules are tested too; the zone test
 * runs only off Windows.
 */
#include "export/gpx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <numeric>
#include <sstream>

#include "platform/system.h"
#include "tests/kit/files.h"
#include "tests/sharekit.h"
#include "text/numtext.h"

namespace {

class GpxTest : public ::testing::Test {
  protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so each TEST_F in this fixture can use
    // both tools without checking for them again.
    void SetUp() override {
        if (const auto missing = MissingProgram({"xmllint", "gpsbabel"}))
            GTEST_SKIP() << *missing << " is not installed (scripts/install-deps.sh)";
    }
    // Writes the document and checks it is well-formed XML.
    void Write(const std::string& gpx, const std::string& what) {
        // Each call overwrites the one file at path, so a loop over cases reuses it. A lint
        // failure is reported under the case name, but the test goes on because the check is an
        // EXPECT.
        WriteBytes(path, gpx);
        const ProgramRun lint = RunTool("xmllint", {"--noout", path});
        EXPECT_EQ(lint.status, 0) << what << ": " << lint.err;
    }
    // xmllint's answer to an XPath expression, without the line end it adds.
    std::string XPath(const std::string& expr) {
        // Only the final '\n' is removed, so the result can be compared directly with texts such
        // as "2" or a lap name.
        std::string out = RunTool("xmllint", {"--xpath", expr, path}).out;
        if (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    }
    // The track points as gpsbabel reads them: unicsv rows without the header.
    std::vector<std::vector<std::string>> Babel(const std::string& what) {
        // The CSV goes next to the GPX file. -t reads tracks only, and utc=0 asks for times at
        // offset 0, so the Date and Time columns compare with the UTC the writer computed.
        const std::string csv = dir / "out.csv";
        const ProgramRun run =
            RunTool("gpsbabel", {"-t", "-i", "gpx", "-f", path, "-o", "unicsv,utc=0", "-F", csv});
        EXPECT_EQ(run.status, 0) << what << ": " << run.err;
        std::vector<std::vector<std::string>> rows;
        std::istringstream in(ReadBytes(csv));
        std::string line;
        // CR is stripped, so lines that end in CR LF split the same way as lines that end in LF.
        const auto chomp = [&line] {
            if (!line.empty() && line.back() == '\r') line.pop_back();
        };
        // The first line is the header; it goes to the header member and never into rows. An empty
        // CSV leaves header empty and rows empty.
        std::getline(in, line);
        chomp();
        header = line;
        while (std::getline(in, line)) {
            chomp();
            std::vector<std::string> cells;
            std::istringstream cellsIn(line);
            // Cells are split at every comma, with no CSV quoting; the columns checked here are
            // plain numbers, dates and times.
            for (std::string cell; std::getline(cellsIn, cell, ',');)
                cells.push_back(cell);
            rows.push_back(cells);
        }
        return rows;
    }

    // path is built from dir, so dir must stay declared first, since members are initialised in
    // declaration order. gtest makes a new fixture for each test, so each test gets a fresh
    // folder.
    ScratchDir dir;
    std::string path = dir / "laps.gpx";
    std::string header;
};

// Builds expected date and time texts with the same AppendDateTime patterns the checks compare
// against gpsbabel's columns.
std::string Text(const char* pattern, DateTime value) {
    std::string text;
    AppendDateTime(text, pattern, value);
    return text;
}

TEST_F(GpxTest, GpsbabelReadsTheSessionBack) {
    SessionOptions options;
    options.laps = 2;
    options.sampleHz = 10;
    std::vector<GpxLap> tracks;
    for (SessionLap& lap : GeneratedLaps(options))
        tracks.push_back(std::move(lap.track));
    // gpsbabel -t reads the points of all tracks into one run of rows, so the expected count is
    // the total over both laps. The two tracks are checked separately through XPath.
    const std::size_t points = tracks[0].samples.size() + tracks[1].samples.size();
    const GpxSample first = tracks.front().samples.front(), last = tracks.back().samples.back();

    for (const char* offset : {"Z", "+09:00"}) {
        // The dereference holds because both texts parse, to 0 and to 540 minutes, as
        // UtcOffsetTest confirms.
        const int minutes = *ParseUtcOffset(offset);
        Write(GpxText(tracks, FixedUtcOffset(minutes)), offset);
        EXPECT_EQ(XPath("count(//*[local-name()='trk'])"), "2");
        EXPECT_EQ(XPath("string(//*[local-name()='trk'][2]/*[local-name()='name'])"),
                  tracks[1].name);
        const auto rows = Babel(offset);
        ASSERT_EQ(header, "No,Latitude,Longitude,Altitude,Date,Time") << offset;
        ASSERT_EQ(rows.size(), points) << offset;
        // The shift is in days. For example, +09:00 gives 540 / 1440 = 0.375 day.
        const double shift = minutes / 1440.0;  // exact: a multiple of 1/32 day
        // Only the first and last rows are checked: against the first sample of the first lap and
        // the last sample of the last lap.
        for (const auto& [row, sample] : {std::pair{rows.front(), first}, {rows.back(), last}}) {
            ASSERT_EQ(row.size(), 6u);
            EXPECT_EQ(row[1], FormatFixed(sample.lat, 6)) << offset;
            EXPECT_EQ(row[2], FormatFixed(sample.lon, 6)) << offset;
            // Local time minus the shift is UTC. For example, 12:00 local minus 0.375 day is 03:00
            // UTC.
            EXPECT_EQ(row[4], Text("yyyy/mm/dd", sample.dateTime - shift)) << offset;
            // The fraction of a second comes from the unshifted time, because a shift of whole
            // minutes leaves it unchanged. It is appended only when gpsbabel printed more than
            // hh:mm:ss.
            EXPECT_EQ(row[5], Text("hh:nn:ss", sample.dateTime - shift) +
                                  (row[5].size() > 8 ? Text(".zzz", sample.dateTime) : ""))
                << offset;
        }
    }
    // The session starts at 12:00 local: 03:00 UTC nine hours ahead.
    EXPECT_EQ(Text("hh:nn:ss", first.dateTime), "12:00:00");
    // This reruns gpsbabel on the file left by the last pass of the loop, which was written for
    // "+09:00".
    EXPECT_EQ(Babel("+09:00").front()[5].substr(0, 8), "03:00:00");
}

TEST_F(GpxTest, FieldsOfOnePoint) {
    // By the expected texts, this is 12:00:00.250 local on 2012-05-03. The speed of 36 is written
    // as 10.000 and the elevation of 12.5 as 12.50.
    const GpxSample plain{41032.5 + 0.25 / 86400, 35.123456789L, 139.5L, 12.5L, 36, 90};
    // Copies plain and applies one change, so each case differs from plain in a single field.
    auto with = [&plain](auto change) {
        GpxSample s = plain;
        change(s);
        return s;
    };
    const auto tokyo = FixedUtcOffset(9 * 60);
    // A case that gives only what, sample and toUtc expects no point at all. Worked from the
    // expected texts: course -90 becomes 270.00 and 720.5 becomes 0.50, wrapped into [0, 360).
    // 359.999 comes out as 0.00, not 360.00. A NaN course, an infinite or negative speed, or a NaN
    // elevation each drop only that element.
    const struct {
        const char* what;
        GpxSample sample;
        LocalToUtc toUtc;
        // Expected texts; "" for an element left out. No time: no point.
        const char *time = nullptr, *lat = nullptr, *ele = nullptr, *speed = nullptr,
                   *course = nullptr;
    } cases[] = {
        {"plain", plain, tokyo, "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "10.000",
         "90.00"},
        {"course below zero", with([](GpxSample& s) { s.courseDeg = -90; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "10.000", "270.00"},
        {"course printed as 360", with([](GpxSample& s) { s.courseDeg = 359.999L; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "10.000", "0.00"},
        {"course of two turns", with([](GpxSample& s) { s.courseDeg = 720.5; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "10.000", "0.50"},
        {"no course", with([](GpxSample& s) { s.courseDeg = NAN; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "10.000", ""},
        {"no speed", with([](GpxSample& s) { s.speedKmh = INFINITY; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "", "90.00"},
        {"negative speed", with([](GpxSample& s) { s.speedKmh = -1; }), tokyo,
         "2012-05-03T03:00:00.250Z", "35.123456789", "12.50", "", "90.00"},
        {"no elevation", with([](GpxSample& s) { s.alt = NAN; }), tokyo, "2012-05-03T03:00:00.250Z",
         "35.123456789", "", "10.000", "90.00"},
        {"west of UTC, over midnight", with([](GpxSample& s) { s.dateTime = 41032 + 22.0 / 24; }),
         FixedUtcOffset(-210), "2012-05-04T01:30:00.000Z", "35.123456789", "12.50", "10.000",
         "90.00"},
        {"east of UTC, back over new year",
         with([](GpxSample& s) { s.dateTime = 41275 + 5.0 / 24; }), tokyo,
         "2012-12-31T20:00:00.000Z", "35.123456789", "12.50", "10.000", "90.00"},
        // 3/2048 day is exactly 126,562.5 ms.
        {"milliseconds rounded half to even",
         with([](GpxSample& s) { s.dateTime = 41032.5 + 3.0 / 2048; }), FixedUtcOffset(0),
         "2012-05-03T12:02:06.562Z", "35.123456789", "12.50", "10.000", "90.00"},
        {"before 1899-12-30: the day keeps its sign",
         with([](GpxSample& s) { s.dateTime = -1.25; }), FixedUtcOffset(0),
         "1899-12-29T06:00:00.000Z", "35.123456789", "12.50", "10.000", "90.00"},
        {"the same nine hours earlier", with([](GpxSample& s) { s.dateTime = -1.25; }), tokyo,
         "1899-12-28T21:00:00.000Z", "35.123456789", "12.50", "10.000", "90.00"},
        {"latitude not a number", with([](GpxSample& s) { s.lat = NAN; }), tokyo},
        {"longitude infinite", with([](GpxSample& s) { s.lon = -INFINITY; }), tokyo},
        {"latitude beyond the pole", with([](GpxSample& s) { s.lat = 90.5; }), tokyo},
        {"date-time not a number", with([](GpxSample& s) { s.dateTime = NAN; }), tokyo},
        {"date-time past 9999", with([](GpxSample& s) { s.dateTime = 3e6; }), tokyo},
        {"UTC before the year 1", with([](GpxSample& s) { s.dateTime = -693593; }), tokyo},
        {"no conversion", plain, [](std::int64_t) { return std::optional<std::int64_t>(); }},
    };
    // Dates worked from the cases: 41032 + 22/24 at -03:30 is 22:00 local, which is 01:30 UTC on
    // the next day. -1.25 reads as day -1 (1899-12-29) plus a quarter day (06:00), not as 1.25
    // days back, and Tokyo then takes it to 21:00 on 1899-12-28.
    for (const auto& c : cases) {
        // Each case writes one lap named "1" with description "d" and a single sample.
        Write(GpxText({{"1", "d", {c.sample}}}, c.toUtc), c.what);
        const auto rows = Babel(c.what);
        // Without a time the writer leaves the point out entirely, so neither XPath nor gpsbabel
        // finds one.
        if (!c.time) {
            EXPECT_EQ(XPath("count(//*[local-name()='trkpt'])"), "0") << c.what;
            EXPECT_TRUE(rows.empty()) << c.what;
            continue;
        }
        // An ASSERT returns from the whole test, so the cases after a failing one are not checked.
        ASSERT_EQ(rows.size(), 1u) << c.what;
        // Reads the string value of the first element with this local name anywhere in the
        // document. With a single point, each of these names occurs at most once.
        const auto field = [this](const char* name) {
            return XPath(std::string("string(//*[local-name()='") + name + "'])");
        };
        EXPECT_EQ(field("time"), c.time) << c.what;
        EXPECT_EQ(XPath("string(//*[local-name()='trkpt']/@lat)"), c.lat) << c.what;
        EXPECT_EQ(field("ele"), c.ele) << c.what;
        EXPECT_EQ(field("speed"), c.speed) << c.what;
        EXPECT_EQ(field("course"), c.course) << c.what;
        // The extension element is written only when speed or course is. namespace-uri of an empty
        // node set is "", which is what the case expects when both are left out.
        EXPECT_EQ(XPath("namespace-uri(//*[local-name()='TrackPointExtension'])"),
                  std::string(*c.speed || *c.course
                                  ? "http://www.garmin.com/xmlschemas/TrackPointExtension/v2"
                                  : ""))
            << c.what;
    }
}

// Values that strict readers refuse: GPX allows -180 <= lon < 180, and no
// reader takes an elevation of more than 24 digits. The point stays, in
// range, or without its elevation. Checked on the text itself (on both
// builds), and read back by xmllint and gpsbabel where they are installed.
TEST(GpxEdgeValues, WrittenSoThatStrictReadersAccept) {
    const GpxSample plain{41032.5, 35, 139.5L, 12.5L, 36, 90};
    // Longitudes are written with nine decimals. 180, and anything that rounds to 180.000000000,
    // becomes -180.000000000. A value past -180, or past 180 by more than rounding, loses the
    // point. An elevation that is NaN or reaches 100 km in size loses only its ele element.
    const struct {
        const char* what;
        Extended lon, alt;
        const char *writtenLon, *ele;  // no longitude: no point
    } cases[] = {
        {"180", 180, 12.5L, "-180.000000000", "12.50"},
        {"rounds to 180", 179.9999999996L, 12.5L, "-180.000000000", "12.50"},
        {"just below the rounding", 179.9999999994L, 12.5L, "179.999999999", "12.50"},
        {"beyond 180, printed as 180", 180.0000000004L, 12.5L, "-180.000000000", "12.50"},
        {"-180", -180, 12.5L, "-180.000000000", "12.50"},
        {"beyond -180", -180.0000000004L, 12.5L, nullptr, nullptr},
        {"beyond 180", 180.5L, 12.5L, nullptr, nullptr},
        {"elevation 1e22", 139.5L, 1e22L, "139.500000000", ""},
        {"elevation -1e30", 139.5L, -1e30L, "139.500000000", ""},
        {"elevation not a number", 139.5L, NAN, "139.500000000", ""},
        {"elevation 100 km", 139.5L, 100'000, "139.500000000", ""},
        {"elevation just below 100 km", 139.5L, 99'999.99L, "139.500000000", "99999.99"},
        {"elevation below the sea", 139.5L, -99'999.99L, "139.500000000", "-99999.99"},
    };
    // This test has no fixture, so the text checks run on every build, while the reader checks
    // depend on this flag.
    const bool readers = !MissingProgram({"xmllint", "gpsbabel"});
    ScratchDir dir;
    for (const auto& c : cases) {
        GpxSample sample = plain;
        sample.lon = c.lon;
        sample.alt = c.alt;
        const std::string gpx = GpxText({{"1", "d", {sample}}}, FixedUtcOffset(0));
        // npos when no point was written, which is what the cases without a longitude expect.
        const std::size_t at = gpx.find("<trkpt");
        if (!c.writtenLon) {
            EXPECT_EQ(at, std::string::npos) << c.what;
        } else {
            const std::string ele = *c.ele ? std::string("<ele>") + c.ele + "</ele>" : "";
            // The whole point is on one line, so the full line is compared, including the
            // extension with speed 10.000 and course 90.00.
            EXPECT_EQ(gpx.substr(at, gpx.find('\n', at) - at),
                      std::string("<trkpt lat=\"35.000000000\" lon=\"") + c.writtenLon + "\">" +
                          ele +
                          "<time>2012-05-03T12:00:00.000Z</time><extensions>"
                          "<gpxtpx:TrackPointExtension><gpxtpx:speed>10.000</gpxtpx:speed>"
                          "<gpxtpx:course>90.00</gpxtpx:course></gpxtpx:TrackPointExtension>"
                          "</extensions></trkpt>")
                << c.what;
        }
        if (!readers) continue;
        WriteBytes(dir / "edge.gpx", gpx);
        const ProgramRun lint = RunTool("xmllint", {"--noout", dir / "edge.gpx"});
        EXPECT_EQ(lint.status, 0) << c.what << ": " << lint.err;
        // -F - sends the CSV to standard output, which RunTool collects in babel.out.
        const ProgramRun babel = RunTool("gpsbabel", {"-t", "-i", "gpx", "-f", dir / "edge.gpx",
                                                      "-o", "unicsv,utc=0", "-F", "-"});
        EXPECT_EQ(babel.status, 0) << c.what << ": " << babel.err;
        // The rows are the header plus one per point: 2 when the point is written and 1 when it is
        // not.
        EXPECT_EQ(CsvRows(babel.out).size(), c.writtenLon ? 2u : 1u) << c.what << babel.out;
    }
}

// A lap without samples still gives a name and a desc, and "no laps" gives neither, so string()
// reads "". Escaped text reads back unchanged after XML parsing, and Babel finds no points in any
// case.
TEST_F(GpxTest, NamesAndEmptyTracks) {
    const struct {
        const char* what;
        std::vector<GpxLap> laps;
        const char *name, *desc;
    } cases[] = {
        {"no laps", {}, "", ""},
        {"a lap without samples",
         {{"0001", "2012/05/03 12:00:00 1:23.456", {}}},
         "0001",
         "2012/05/03 12:00:00 1:23.456"},
        {"text to escape", {{"<0&1>", "\"a\" 'b' 最速", {}}}, "<0&1>", "\"a\" 'b' 最速"},
        {"broken UTF-8 and control characters",
         {{"\xff"
           "1\x01",
           "\xe6\x9c",
           {}}},
         "\xEF\xBF\xBD"
         "1\xEF\xBF\xBD",
         "\xEF\xBF\xBD\xEF\xBF\xBD"},  // one per byte that starts no character
    };
    for (const auto& c : cases) {
        Write(GpxText(c.laps, FixedUtcOffset(0)), c.what);
        EXPECT_EQ(XPath("string(/*[local-name()='gpx']/@version)"), "1.1") << c.what;
        EXPECT_EQ(XPath("namespace-uri(/*)"), "http://www.topografix.com/GPX/1/1") << c.what;
        EXPECT_EQ(XPath("string(//*[local-name()='name'])"), c.name) << c.what;
        EXPECT_EQ(XPath("string(//*[local-name()='desc'])"), c.desc) << c.what;
        EXPECT_TRUE(Babel(c.what).empty()) << c.what;
    }
}

// Accepted by the table: Z in either case, or a sign with one or two hour digits, an optional
// colon and two minute digits. The hour may be at most 14 with minutes 00 and the minutes must be
// below 60, so "+14:01", "+15" and "+09:60" fail. Three or five digits ("+930", "+09000"),
// trailing text and full-width digits fail too.
TEST(UtcOffsetTest, Parse) {
    const struct {
        const char* text;
        std::optional<int> minutes;
    } cases[] = {
        {"+09:00", 540}, {"-03:30", -210}, {"Z", 0},        {"+00:00", 0},      {"-00:00", 0},
        {"+0545", 345},  {"+14", 840},     {"+14:00", 840}, {"+14:01", {}},     {"+09:60", {}},
        {"09:00", {}},   {"+9:00", 540},   {"+09:0", {}},   {"+09:00 ", {}},    {"", {}},
        {"+", {}},       {"UTC", {}},      {"+09-00", {}},  {"+０９:００", {}}, {"z", 0},
        {"+9", 540},     {"-9:30", -570},  {"+0900", 540},  {"+930", {}},       {"+123:00", {}},
        {"+:30", {}},    {"+09:", {}},     {"+09000", {}},  {"+15", {}},        {"-5", -300},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ParseUtcOffset(c.text), c.minutes) << c.text;
}

#ifndef _WIN32  // Windows takes its zone from its own settings, not from TZ

// Worked from the cases: Berlin 02:30 in the spring gap gives 01:30Z, read at +1, the offset
// before the change. The repeated 02:30 in autumn gives 00:30Z at +2, the first of the two. New
// York's gap gives 07:30Z at -5, and its repeated 01:30 gives 05:30Z at -4.
TEST_F(GpxTest, MachineZoneRules) {
    const struct {
        const char* zone;
        DateTime local;
        const char* utc;
    } cases[] = {
        {"Asia/Tokyo", 41032.5 + 0.25 / 86400, "2012-05-03T03:00:00.250Z"},
        {"Europe/Berlin", 45474.5, "2024-07-01T10:00:00.000Z"},              // summer
        {"Europe/Berlin", 45306.5, "2024-01-15T11:00:00.000Z"},              // winter
        {"Europe/Berlin", 45382 + 2.5 / 24, "2024-03-31T01:30:00.000Z"},     // in the gap
        {"Europe/Berlin", 45592 + 2.5 / 24, "2024-10-27T00:30:00.000Z"},     // twice: the first
        {"Europe/Berlin", 45592 + 3.5 / 24, "2024-10-27T02:30:00.000Z"},     // after the change
        {"America/New_York", 45361 + 2.5 / 24, "2024-03-10T07:30:00.000Z"},  // in the gap
        {"America/New_York", 45599 + 1.5 / 24, "2024-11-03T05:30:00.000Z"},  // twice: the first
    };
    for (const auto& c : cases) {
        const std::string file = std::string("/usr/share/zoneinfo/") + c.zone;
        // ReadBytes gives "" for a missing file. GTEST_SKIP returns from the test, so the zones
        // after a missing one are skipped too.
        if (ReadBytes(file).empty()) GTEST_SKIP() << "no time-zone data: " << file;
        std::string gpx;
        {
            // The scope ends before Write, so TZ is back to its old value for xmllint and only
            // GpxText sees the zone.
            TimeZoneScope zone(c.zone);
            gpx =
                GpxText({{"1", "", {{c.local, 35, 139, 0, 0, 0}}}}, platform::MachineLocalToUtc());
        }
        Write(gpx, c.zone);
        EXPECT_EQ(XPath("string(//*[local-name()='time'])"), c.utc) << c.zone << " " << c.utc;
    }
}
#endif

}  // namespace
