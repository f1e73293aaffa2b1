// What a window keeps while it runs, and the commands its controls start:
// each command is the flow of questions around one export step. The window
// toolkits only wire their controls to these.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "export/lapcompare.h"
#include "export/picture.h"
#include "gui/prompts.h"
#include "lapdata/lapfile.h"
#include "laplist/laplist.h"

// The two programs differ in the version in the caption and in how they
// find the folder of the lap files.
struct ProgramVersion {
    const char* version;
    std::string (*findDataFolder)();
};
extern const ProgramVersion kVersion1;  // 1.1.0: the install path in the registry
extern const ProgramVersion kVersion2;  // 2.0.0: the machine-wide application data

struct Session {
    std::string dataFolder;                 // with its trailing delimiter; empty: current folder
    std::vector<std::string> lapFileNames;  // found at start, sorted
    std::vector<LapRow> lapRows;            // the lap list
    bool lapListFilled = false;             // the walk for the lap list has ended
};

// The session at start: the data folder and the lap file names in it. The
// lap list stays empty until FillLapList.
Session StartSession(const ProgramVersion& version);

// Fills the lap list once; an Error ends it with the rows made so far kept.
void FillLapList(Session& session);

// The rows selected in the lap list, as indices into session.lapRows.
struct RowRange {
    std::size_t first = 0;
    std::size_t last = 0;
};

// The export button: the selected laps into one overlay CSV of the user's
// choice. Does nothing when no lap is listed.
void ExportSelectedLapsCommand(const Session& session, std::optional<RowRange> selection,
                               Prompts& prompts);
// The two hidden commands. Their buttons never show, so no user reaches
// them from the window (lapcsv files and lapcsv raw do the same work).
// They ask before replacing a file, as the save dialog of the old program
// did for them; the dialogs here leave that question to the commands.
// Lap files picked one by one, in the order picked:
void ExportPickedLapFilesCommand(const Session& session, Prompts& prompts);
// Every record of one lap file:
void ExportRawLogCommand(const Session& session, Prompts& prompts);

// The racing line picture of the selected laps, for a preview. An Error
// when not one of them loads.
Picture RacingLineOfSelection(const Session& session, std::optional<RowRange> selection);

// A picture as PNG bytes: the window toolkit draws it.
using PngRenderer = std::function<std::string(const Picture& picture)>;

// The racing line of the selected laps into a file of the user's choice:
// PNG when its name ends in ".png", SVG otherwise.
void SaveRacingLineCommand(const Session& session, std::optional<RowRange> selection,
                           Prompts& prompts, const PngRenderer& renderPng);
// A picture shown in a preview into a file of the user's choice, as above;
// `preset` is the name the save dialog offers.
void SavePictureCommand(const Picture& picture, const std::string& preset, Prompts& prompts,
                        const PngRenderer& renderPng);
// The name a save dialog offers for the selected laps' picture or GPX: the
// first one's file name, and for several laps the last one's data number
// after it ("Temp0002-0004.gpx").
std::string PresetFor(const Session& session, std::optional<RowRange> selection,
                      std::string_view extension);
// The selected laps as GPX, with the machine's time zone.
void SaveGpxCommand(const Session& session, std::optional<RowRange> selection, Prompts& prompts);

// Where the lap list looked and, when it found nothing, a sentence saying so.
std::string LapListHint(const Session& session);

// The lap comparison a preview shows: the selected laps, loaded once and
// compared again when the user picks another reference or number of splits.
struct ComparisonShown {
    std::vector<LapToCompare> laps;      // those that loaded, in list order
    std::vector<std::string> notLoaded;  // the labels of those that did not
    CompareOptions options;
    Comparison comparison;
    Picture picture;
    std::string preset;  // the name the save dialog offers
};

// The selected laps compared with the fastest of them. An Error for more
// than kMaxComparedLaps laps (before any is loaded) or when none can be
// compared; laps that did not load or were left out are told.
ComparisonShown CompareSelectionCommand(const Session& session, std::optional<RowRange> selection,
                                        Prompts& prompts);
// The comparison again, with the lap of `referenceNo` as the reference and
// `splits` splits (kept within 1 to kMaxSplits).
void ChangeComparison(ComparisonShown& shown, const std::string& referenceNo, int splits);
// The comparison shown into a file of the user's choice: its picture as
// SVG or PNG, or its CSV, by the type chosen in the save dialog.
void SaveComparisonCommand(const ComparisonShown& shown, Prompts& prompts,
                           const PngRenderer& renderPng);
