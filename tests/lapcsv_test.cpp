// lapcsv run as a program on a generated session: its commands, options,
// messages and exit codes. The bytes it writes are pinned by the expected
// files test.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "export/rawlog.h"
#include "tests/kit/files.h"
#include "tests/kit/programs.h"
#include "tools/samplesession.h"

namespace {

const std::string kLapcsv = LAPCSV_PATH;

class LapcsvTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The session is written under the prefix's folder that lapcsv searches when no --dir is
        // given, so most tests can omit --dir.
        temp = prefix.Path() + "drive_c/ProgramData/Laprix/temp/";
        SessionOptions options;
        // Five laps of 120 samples each; the row and line counts below are built from these two
        // numbers.
        options.laps = 5;
        options.samplesPerLap = 120;
        WriteSession(temp, options);
        // The prefix path ends in a slash, as the concatenation above relies on; WINEPREFIX gets
        // it without that slash.
        std::string root = prefix.Path();
        root.pop_back();
        env = {"WINEPREFIX=" + root};
    }

    // Runs lapcsv with the out folder as its working folder, so relative -o names and input names
    // resolve there.
    ProgramRun Run(const std::vector<std::string>& args) {
        return RunProgram(kLapcsv, args, out.Path(), env);
    }

    // Each test gets fresh folders: prefix holds the session and out collects everything lapcsv
    // writes, which FolderEntries checks.
    ScratchDir prefix, out;
    std::string temp;
    std::vector<std::string> env;
};

TEST_F(LapcsvTest, ListPrintsTheLapList) {
    const ProgramRun run = Run({"list"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // Found where version 2.0.0 looks: the headings and one line per lap.
    EXPECT_EQ(run.out.substr(0, run.out.find('\n')),
              "データ番号\t日付\t時刻\tタイム\t最高速 km/h\tキョリ km");
    // The heading line plus one line for each of the five laps.
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 6);
    EXPECT_EQ(run.out.substr(run.out.find('\n') + 1, 5), "0001\t");
    // Naming the default folder with --dir must list exactly the same laps.
    EXPECT_EQ(Run({"list", "--dir", temp}).out, run.out);
}

TEST_F(LapcsvTest, OverlayOfAllOrSomeLaps) {
    const struct {
        std::vector<std::string> laps;
        // How many laps the overlay is expected to hold.
        std::size_t laps_;
    } cases[] = {{{}, 5},
                 {{"--laps", "0003"}, 1},
                 {{"--laps", "0002-0004"}, 3},
                 {{"--laps", "3"}, 1},  // a number stands for the data number of its value
                 {{"--laps", "2-4"}, 3}};
    for (const auto& c : cases) {
        // -f is needed because every case writes the same over.csv again; lapcsv appends the .csv
        // extension itself.
        std::vector<std::string> args = {"overlay", "-o", "over", "-f"};
        args.insert(args.end(), c.laps.begin(), c.laps.end());
        const ProgramRun run = Run(args);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.out + run.err, "");
        const std::string bytes = ReadBytes(out / "over.csv");
        const auto rows = CsvRows(bytes);
        // A header row, 120 rows per lap, then 10 further rows; for all five laps that is 1 + 600
        // + 10.
        EXPECT_EQ(rows.size(), 1u + 120 * c.laps_ + 10);
        EXPECT_EQ(bytes.substr(0, 33), "Time,LapTm,X,Y,Spd,XG,YG,DistKm\r\n");
        EXPECT_EQ(rows.at(1).substr(0, 12), "0.000,0.000,");
    }
    // The repeated runs leave a single file and nothing else behind.
    EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"over.csv"});
}

TEST_F(LapcsvTest, FilesInTheGivenOrderWarningOfThoseLeftOut) {
    // 129 zero bytes that lapcsv cannot load as a lap; a relative name finds it in out.
    WriteBytes(out / "notalap.dtb", std::string(129, '\0'));
    const ProgramRun run = Run(
        {"files", "-o", "picked.txt", temp + "Temp0004.dtb", "notalap.dtb", temp + "TEMP0002.DTB"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "lapcsv: notalap.dtb: ラップを読み込めなかったため、飛ばしました\n");
    const auto rows = CsvRows(ReadBytes(out / "picked.csv"));
    // 241 is a header plus 120 rows for each of the two laps that loaded.
    ASSERT_EQ(rows.size(), 241u);
    EXPECT_EQ(rows[1].substr(0, 6), "0.000,");
    // Times count from the first file's start, so the earlier lap, given last, starts with
    // negative times.
    EXPECT_EQ(rows[121][0], '-');  // lap 0002 was driven before lap 0004
    EXPECT_EQ(rows[240][0], '-');

    // When no file loads, the run fails with status 1, names every file, and writes no none.csv.
    const ProgramRun none = Run({"files", "-o", "none", "notalap.dtb", "missing.dtb"});
    EXPECT_EQ(none.status, 1);
    EXPECT_EQ(none.err,
              "lapcsv: ラップを 1 つも読み込めませんでした。何も出力していません: notalap.dtb, "
              "missing.dtb\n");
    EXPECT_EQ(FolderEntries(out.Path()), (std::vector<std::string>{"notalap.dtb", "picked.csv"}));
}

TEST_F(LapcsvTest, RawLogFindsTheFileWhateverItsLetterCase) {
    // The file was written as Temp0001.dtb; the upper-case name must still find it.
    const ProgramRun run = Run({"raw", "-o", "raw", temp + "TEMP0001.DTB"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string bytes = ReadBytes(out / "raw.csv");
    // The raw log's header is in CP932, so iconv converts it before it is compared with the UTF-8
    // constant.
    const ProgramRun header =
        RunProgram("/usr/bin/iconv", {"-f", "CP932", "-t", "UTF-8", "raw.csv"}, out.Path());
    EXPECT_EQ(header.out.substr(0, header.out.find("\r\n")), kRawLogHeader);
    // The header plus one row per sample of the single lap.
    EXPECT_EQ(CsvRows(bytes).size(), 121u);
}

// The racing line and GPX of chosen laps, read back by real readers.
TEST_F(LapcsvTest, MapAndGpxOfChosenLaps) {
    // Each tool is looked up with which, and the test is skipped instead of failing when one is
    // absent.
    for (const char* tool : {"xmllint", "gpsbabel"})
        if (RunProgram("/usr/bin/which", {tool}, out.Path()).status != 0)
            GTEST_SKIP() << tool << " is not installed";
    // The .txt extension is replaced with .svg.
    const ProgramRun map = Run({"map", "--laps", "2-3", "-o", "line.txt"});
    ASSERT_EQ(map.status, 0) << map.err;
    EXPECT_EQ(RunProgram("/usr/bin/xmllint", {"--noout", "line.svg"}, out.Path()).status, 0);
    EXPECT_NE(ReadBytes(out / "line.svg").find("0003"), std::string::npos);

    const ProgramRun gpx = Run({"gpx", "--laps", "0001", "-o", "laps", "--utc-offset", "+09:00"});
    ASSERT_EQ(gpx.status, 0) << gpx.err;
    // gpsbabel reads the track back as unicsv in UTC, written to standard output.
    const ProgramRun back = RunProgram(
        "/usr/bin/gpsbabel", {"-t", "-i", "gpx", "-f", "laps.gpx", "-o", "unicsv,utc=0", "-F", "-"},
        out.Path());
    ASSERT_EQ(back.status, 0) << back.err;
    // A header and one line per sample; the session starts at 12:00 local.
    EXPECT_EQ(std::count(back.out.begin(), back.out.end(), '\n'), 121);
    // With an offset of +09:00, the 12:00 local start reads back as 03:00 UTC.
    EXPECT_NE(back.out.find("2012/05/03,03:00:00"), std::string::npos) << back.out.substr(0, 300);

    // An offset that cannot be parsed fails with status 1 and writes no x.gpx.
    const ProgramRun bad = Run({"gpx", "-o", "x", "--utc-offset", "nine"});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.err, "lapcsv: UTC との時差が読めません: nine\n");
    EXPECT_EQ(FolderEntries(out.Path()), (std::vector<std::string>{"laps.gpx", "line.svg"}));
}

TEST_F(LapcsvTest, ExistingOutputNeedsForce) {
    const struct {
        std::vector<std::string> command;
        std::string target;
    } cases[] = {
        {{"overlay", "-o", "old.txt"}, "old.csv"},
        {{"files", "-o", "old", temp + "Temp0001.dtb"}, "old.csv"},
        {{"raw", "-o", "old.csv", temp + "Temp0001.dtb"}, "old.csv"},
        {{"map", "-o", "old.txt"}, "old.svg"},
        {{"gpx", "-o", "old"}, "old.gpx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command[0]);
        // Clearing out before each case means the final folder check sees only this case's files.
        std::filesystem::remove_all(out.Path());
        std::filesystem::create_directories(out.Path());
        WriteBytes(out / c.target, "old");
        const ProgramRun kept = Run(c.command);
        // Without -f the run fails and leaves the old bytes untouched.
        EXPECT_EQ(kept.status, 1);
        EXPECT_EQ(kept.err, "lapcsv: " + c.target + " は既に存在します。\n");
        EXPECT_EQ(ReadBytes(out / c.target), "old");

        std::vector<std::string> forced = c.command;
        forced.push_back("-f");
        const ProgramRun replaced = Run(forced);
        EXPECT_EQ(replaced.status, 0) << replaced.err;
        EXPECT_EQ(replaced.out + replaced.err, "");
        EXPECT_NE(ReadBytes(out / c.target), "old");
        // Replacing leaves no extra file beside the target.
        EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{c.target});
    }
}

TEST_F(LapcsvTest, ErrorsWriteNothing) {
    ScratchDir unreadable;
    WriteBytes(unreadable / "Temp0001.dtb", ReadBytes(temp + "Temp0001.dtb"));
    // When canDeny is false, that case pins no message and only checks for a single error line.
    const bool canDeny = MakeUnopenableLapFile(unreadable / "Temp0002.dtb");
    WriteBytes(out / "notalap.dtb", std::string(129, '\0'));
    const struct {
        std::vector<std::string> args;
        std::string message;  // empty: any one line
    } cases[] = {
        {{"overlay", "--laps", "0099", "-o", "x"}, "lapcsv: データ番号が見つかりません: 0099\n"},
        {{"overlay", "--laps", "0002-0077", "-o", "x"},
         "lapcsv: データ番号が見つかりません: 0077\n"},
        {{"overlay", "--laps", "0004-0002", "-o", "x"},
         "lapcsv: データ番号 0004 は 0002 より後にあります\n"},
        {{"overlay", "--dir", "nowhere", "-o", "x"},
         "lapcsv: nowhere/: フォルダが見つかりません\n"},
        {{"list", "--dir", "nowhere/"}, "lapcsv: nowhere/: フォルダが見つかりません\n"},
        {{"overlay", "--dir", out.Path(), "-o", "x"},
         "lapcsv: " + out.Path() + ": ラップファイルがありません\n"},
        {{"overlay", "-o", "gone/x"}, "lapcsv: gone/x.csv: ファイル名の指定が間違っています\n"},
        {{"raw", "-o", "x", "notalap.dtb"}, "lapcsv: notalap.dtb: ラップファイルではありません\n"},
        // The picture is drawn as PNG by the window programs only.
        {{"map", "-o", "m.png"},
         "lapcsv: m.png: map が書くのは SVG 画像です。PNG 画像はウィンドウの"
         "「走行ライン画像を保存…」で保存してください\n"},
        {{"map", "-o", "m.PNG", "-f"}, ""},
        {{"overlay", "--dir", unreadable.Path(), "-o", "x"},
         canDeny ? "lapcsv: " + (unreadable / "Temp0002.dtb") +
                       ": ファイルへのアクセスが拒否されました\n"
                 : ""},
    };
    // Every case must fail with status 1, print nothing on standard output and exactly one line on
    // standard error, and leave out as it was.
    for (const auto& c : cases) {
        const ProgramRun run = Run(c.args);
        // Each case has at least three arguments, so args[2] is always present.
        EXPECT_EQ(run.status, 1) << c.args[0] << ' ' << c.args[2];
        EXPECT_EQ(run.out, "");
        if (!c.message.empty()) {
            EXPECT_EQ(run.err, c.message);
        }
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        EXPECT_EQ(FolderEntries(out.Path()), std::vector<std::string>{"notalap.dtb"});
    }
}

TEST_F(LapcsvTest, DataNumbersIgnoreLetterCase) {
    ScratchDir folder;
    WriteBytes(folder / "Temp0001.dtb", ReadBytes(temp + "Temp0001.dtb"));
    WriteBytes(folder / "Temp00ab.dtb", ReadBytes(temp + "Temp0002.dtb"));
    // The file name is in lower case and the range uses upper case; both laps must still be
    // picked, giving 240 sample rows.
    const ProgramRun run =
        Run({"overlay", "--dir", folder.Path(), "--laps", "0001-00AB", "-o", "x"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(CsvRows(ReadBytes(out / "x.csv")).size(), 1u + 240 + 10);
}

TEST_F(LapcsvTest, UsageHelpAndVersion) {
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{},
                                               {"overlay"},
                                               {"raw", "-o", "x"},
                                               {"list", "--bogus"},
                                               {"paint"},
                                               {"raw", "-o", "x", "a", "b"}}) {
        // Bad usage, such as a missing -o, an unknown option or command, or too many files, exits
        // with status 2 and prints the usage text.
        const ProgramRun run = Run(args);
        EXPECT_EQ(run.status, 2) << (args.empty() ? "" : args[0]);
        EXPECT_NE(run.err.find("Usage:"), std::string::npos) << run.err;
    }
    const ProgramRun help = Run({"--help"});
    EXPECT_EQ(help.status, 0);
    for (const char* command : {"list", "overlay", "files", "raw"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
    // Help for one command is a success too.
    EXPECT_EQ(Run({"overlay", "--help"}).status, 0);
    const ProgramRun version = Run({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "lapcsv 2.0.0\n");
}

}  // namespace
