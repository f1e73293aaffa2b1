/*
 * Checks how lap files are recognised and listed: IsLapFileName decides by the name alone, and
 * FindLapFileNames returns every matching entry of a folder, whatever its kind, ordered by
 * LessIgnoringAsciiCase.
 */
#include "laplist/lapfiles.h"

#include <gtest/gtest.h>

#include "tests/kit/files.h"
#include "tests/kit/laps.h"
#include "text/names.h"

namespace {

// The cases give the rule: "Temp" and ".dtb" in any letter case around exactly four characters of
// any sort, a dot or multibyte ones included; three or five characters, another extension or no
// dot fail.
TEST(LapFileNames, Pattern) {
    const struct {
        const char* name;
        bool matches;
    } cases[] = {
        {"Temp0001.dtb", true},     {"temp0001.dtb", true},   {"TEMP00AB.DTB", true},
        {"Tempあいうえ.dtb", true}, {"Temp.001.dtb", true},   {"Temp001.dtb", false},
        {"Temp00001.dtb", false},   {"Temp0001.dtbx", false}, {"Temp0001.csv", false},
        {"Xemp0001.dtb", false},    {"Temp0001dtb", false},   {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsLapFileName(c.name), c.matches) << c.name;
}

TEST(LapFileNames, EveryKindOfEntrySortedIgnoringCase) {
    ScratchDir dir;
    for (const char* name :
         {"Temp0003.dtb", "temp0001.dtb", "TEMP0002.DTB", "Temp001.dtb", "notes.txt"})
        WriteBytes(dir / name, "");
    MakeFolder(dir / "Temp0004.dtb");
    std::vector<std::string> expected = {"temp0001.dtb", "TEMP0002.DTB", "Temp0003.dtb",
                                         "Temp0004.dtb"};
    // MakeLinkToNowhere may fail, so the dangling Temp0000.dtb is expected, sorted first, only
    // when it was made.
    if (MakeLinkToNowhere(dir / "Temp0000.dtb")) expected.insert(expected.begin(), "Temp0000.dtb");
    EXPECT_EQ(FindLapFileNames(dir.Path()), expected);
}

TEST(LapFileNames, SortIsTotalOnNamesDifferingOnlyInCase) {
    EXPECT_TRUE(LessIgnoringAsciiCase("temp0001.dtb", "TEMP0002.DTB"));
    EXPECT_FALSE(LessIgnoringAsciiCase("TEMP0002.DTB", "temp0001.dtb"));
    // Names equal but for case must still compare one way round, exactly one direction holding, so
    // the order stays total.
    EXPECT_NE(LessIgnoringAsciiCase("Temp0001.dtb", "temp0001.dtb"),
              LessIgnoringAsciiCase("temp0001.dtb", "Temp0001.dtb"));
    EXPECT_FALSE(LessIgnoringAsciiCase("Temp0001.dtb", "Temp0001.dtb"));
}

TEST(LapFileNames, MissingFolderAndCurrentFolder) {
    ScratchDir dir;
    EXPECT_TRUE(FindLapFileNames(dir / "gone/").empty());

    WriteBytes(dir / "Temp0009.dtb", "");
    // An empty folder path means the current folder; the old folder is restored before the check
    // so later tests are unaffected.
    const std::string before = ChangeFolder(dir.Path());
    const auto names = FindLapFileNames("");
    ChangeFolder(before);
    EXPECT_EQ(names, std::vector<std::string>{"Temp0009.dtb"});
}

}  // namespace
