/*
 * Runs the window's commands against a Session: listing the laps, exporting laps and raw logs to
 * CSV, and saving racing lines, GPX files and lap comparisons. Each saving command asks Prompts
 * for a target, forces its extension, asks before replacing an existing file, then writes and
 * reports what it wrote. A cancel at any step returns without writing. When no lap could be
 * loaded, Error is thrown with the names that failed. PNG bytes come from the PngRenderer that is
 * passed in.
 */
#include "gui/session.h"

#include <algorithm>

#include "export/comparecsv.h"
#include "export/comparepicture.h"
#include "export/mapexports.h"
#include "export/overlay.h"
#include "export/rawlog.h"
#include "laplist/lapfiles.h"
#include "platform/files.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "text/error.h"
#include "text/names.h"
#include "version.h"

const ProgramVersion kVersion1{L2Q_VERSION_1, platform::DataFolderByRegistry};
const ProgramVersion kVersion2{L2Q_VERSION_2, platform::DataFolderByAppData};

namespace {

// The save dialog, with the extension forced to ".csv": the target, or
// nothing when the user cancelled.
std::optional<std::string> AskTarget(Prompts& prompts, const std::string& preset) {
    // Only the path of the answer is used, with its extension then forced to ".csv".
    const auto entered = prompts.AskSavePath(preset, SaveType::Csv);
    if (!entered) return std::nullopt;
    return platform::ForceCsvExtension(entered->path);
}

// The question before a file is replaced; true when it may be written.
bool MayWrite(Prompts& prompts, const std::string& target) {
    // The question is asked only when the target is an existing file.
    return platform::KindOf(target) != platform::EntryKind::File ||
           prompts.AskYesNoWarning(platform::FileNameOf(target) +
                                   " は既に存在します。\r上書きしますか?");
}

[[noreturn]] void ThrowNoLapLoaded(const std::vector<std::string>& skipped) {
    throw Error("選択したラップを読み込めませんでした。何も出力していません: " +
                JoinWithCommas(skipped));
}

// The completion message, naming the laps that were left out.
void TellWritten(Prompts& prompts, const std::string& target,
                 const std::vector<std::string>& skipped) {
    std::string message = platform::FileNameOf(target) + " を出力しました。";
    // "\r" is a line break once ShownLines turns it into LF.
    if (!skipped.empty()) message += "\r読み込めなかったラップ: " + JoinWithCommas(skipped);
    prompts.ShowInformation(message);
}

// The laps of the selected rows, or of the first row when none is selected.
std::vector<LapSource> SelectedLaps(const Session& session, std::optional<RowRange> selection) {
    const RowRange rows = selection.value_or(RowRange{});
    return SelectedLapSources(session.dataFolder, session.lapRows, rows.first, rows.last);
}

const char* ExtensionOf(FileKind kind) {
    switch (kind) {
        case FileKind::Csv:
            return ".csv";
        case FileKind::Png:
            return ".png";
        case FileKind::Gpx:
            return ".gpx";
        case FileKind::Svg:
            break;
    }
    return ".svg";
}

// The target of a picture, of the type chosen in the dialog: PNG, CSV where
// `type` offers it (the comparison), else SVG; the extension forced to it.
// Nothing when cancelled or when an existing file is to stay.
std::optional<SaveAnswer> AskPictureTarget(Prompts& prompts, const std::string& preset,
                                           SaveType type) {
    auto entered = prompts.AskSavePath(preset, type);
    if (!entered) return std::nullopt;
    const bool csv = type == SaveType::Comparison && entered->kind == FileKind::Csv;
    // Any kind other than PNG, or CSV for a comparison, becomes SVG.
    if (entered->kind != FileKind::Png && !csv) entered->kind = FileKind::Svg;
    entered->path = platform::ForceExtension(entered->path, ExtensionOf(entered->kind));
    // The question comes after the extension is forced, so it names the file that will really be
    // written.
    if (!MayWrite(prompts, entered->path)) return std::nullopt;
    return entered;
}

void WritePicture(const Picture& picture, const SaveAnswer& target, const PngRenderer& renderPng) {
    WriteFileAtomically(target.path,
                        target.kind == FileKind::Png ? renderPng(picture) : PictureSvg(picture));
}
}  // namespace

std::string PresetFor(const Session& session, std::optional<RowRange> selection,
                      std::string_view extension) {
    const RowRange rows = selection.value_or(RowRange{});
    // A selection starting past the list gives an empty preset.
    if (rows.first >= session.lapRows.size()) return {};
    const std::size_t last = std::min(rows.last, session.lapRows.size() - 1);
    std::string name = session.lapRows[rows.first].fileName;
    if (last > rows.first) {
        // The laps of a block are named by both ends: "Temp0002-0004".
        name.resize(std::min(name.size(), name.rfind('.')));
        name += "-" + session.lapRows[last].cells[0];
    }
    return platform::ForceExtension(name, extension);
}

Session StartSession(const ProgramVersion& version) {
    Session session;
    session.dataFolder = version.findDataFolder();
    session.lapFileNames = FindLapFileNames(session.dataFolder);
    return session;
}

void FillLapList(Session& session) {
    // Ended also when an Error ends it.
    struct Ended {
        Session& session;
        ~Ended() { session.lapListFilled = true; }
    } ended{session};
    ListLaps(session.dataFolder, session.lapFileNames, session.lapRows);
}

void ExportSelectedLapsCommand(const Session& session, std::optional<RowRange> selection,
                               Prompts& prompts) {
    if (session.lapRows.empty()) return;  // no lap listed
    const auto target = AskTarget(prompts, "");
    // Nothing is written when the user cancels or declines to overwrite.
    if (!target || !MayWrite(prompts, *target)) return;
    const ExportOutcome outcome = ExportSelectedLaps(SelectedLaps(session, selection), *target);
    if (outcome.status != ExportStatus::Written) ThrowNoLapLoaded(outcome.skipped);
    TellWritten(prompts, *target, outcome.skipped);
}

void ExportPickedLapFilesCommand(const Session& session, Prompts& prompts) {
    std::vector<std::string> picked;
    prompts.SetOpenFolder(session.dataFolder);
    // Open dialogs follow one another until one is cancelled, each adding one path; the same file
    // may be added twice.
    while (auto path = prompts.AskOpenPath())
        picked.push_back(std::move(*path));
    if (picked.empty()) return;
    const auto target =
        AskTarget(prompts, platform::ForceCsvExtension(platform::FileNameOf(picked.front())));
    if (!target || !MayWrite(prompts, *target)) return;

    const ExportOutcome outcome = ExportPickedLapFiles(picked, *target);
    if (outcome.status != ExportStatus::Written)
        throw Error(
            "選択したファイルはラップファイルとして読み込めませんでした。何も出力していません: " +
            JoinWithCommas(outcome.skipped));
    // The command otherwise ends silently; a file that was left out is told.
    if (!outcome.skipped.empty())
        prompts.ShowInformation(
            platform::FileNameOf(*target) +
            " を出力しました。\r読み込めなかったファイル: " + JoinWithCommas(outcome.skipped));
}

void ExportRawLogCommand(const Session& session, Prompts& prompts) {
    prompts.SetOpenFolder(session.dataFolder);
    const auto path = prompts.AskOpenPath();
    if (!path) return;
    // Every record is read before the user is asked for a target; the
    // records go with the command.
    std::vector<Sample> records;
    // A false result ends the command without asking for a target.
    if (!ReadRawLog(*path, records)) return;
    const auto target =
        AskTarget(prompts, platform::ForceCsvExtension(platform::FileNameOf(*path)));
    if (!target || !MayWrite(prompts, *target)) return;
    ExportRawLog(records, *target);
}

Picture RacingLineOfSelection(const Session& session, std::optional<RowRange> selection) {
    std::vector<std::string> skipped;
    auto picture = RacingLineOf(SelectedLaps(session, selection), skipped);
    if (!picture) ThrowNoLapLoaded(skipped);
    return std::move(*picture);
}

void SaveRacingLineCommand(const Session& session, std::optional<RowRange> selection,
                           Prompts& prompts, const PngRenderer& renderPng) {
    if (session.lapRows.empty()) return;
    // The target is asked for before any lap is loaded, so a cancel costs no loading.
    const auto target =
        AskPictureTarget(prompts, PresetFor(session, selection, ".svg"), SaveType::Picture);
    if (!target) return;
    std::vector<std::string> skipped;
    const auto picture = RacingLineOf(SelectedLaps(session, selection), skipped);
    if (!picture) ThrowNoLapLoaded(skipped);
    WritePicture(*picture, *target, renderPng);
    TellWritten(prompts, target->path, skipped);
}

void SavePictureCommand(const Picture& picture, const std::string& preset, Prompts& prompts,
                        const PngRenderer& renderPng) {
    const auto target = AskPictureTarget(prompts, preset, SaveType::Picture);
    if (!target) return;
    WritePicture(picture, *target, renderPng);
    TellWritten(prompts, target->path, {});
}

void SaveGpxCommand(const Session& session, std::optional<RowRange> selection, Prompts& prompts) {
    if (session.lapRows.empty()) return;
    const auto entered = prompts.AskSavePath(PresetFor(session, selection, ".gpx"), SaveType::Gpx);
    if (!entered) return;
    // The extension is forced here, since the dialog's answer is used directly and not through
    // AskPictureTarget.
    const std::string target = platform::ForceExtension(entered->path, ".gpx");
    if (!MayWrite(prompts, target)) return;
    const ExportOutcome outcome =
        ExportGpx(SelectedLaps(session, selection), target, platform::MachineLocalToUtc());
    if (outcome.status != ExportStatus::Written) ThrowNoLapLoaded(outcome.skipped);
    TellWritten(prompts, target, outcome.skipped);
}

std::string LapListHint(const Session& session) {
    std::string hint = "ラップファイルの場所: " + platform::DisplayPath(session.dataFolder);
    if (!session.lapRows.empty()) return hint;
    // The checks run in order: no folder registered, folder missing, laps still loading, and only
    // then no lap found.
    if (session.dataFolder.empty())
        hint += "\rLaprix のインストール先が登録されていないため、作業フォルダを探しました。";
    else if (platform::KindOf(session.dataFolder) != platform::EntryKind::Folder)
        hint += "\rこのフォルダはありません。";
    else if (!session.lapListFilled && !session.lapFileNames.empty())
        hint += "\rラップを読み込んでいます…";  // never "not found" before the walk ends
    else
        hint += "\rラップファイルが見つかりません。";
    return hint;
}

ComparisonShown CompareSelectionCommand(const Session& session, std::optional<RowRange> selection,
                                        Prompts& prompts) {
    const std::vector<LapSource> sources = SelectedLaps(session, selection);
    // The count is checked before any lap is loaded.
    CheckLapCountToCompare(sources.size());
    ComparisonShown shown;
    shown.laps = LoadLapsToCompare(sources, shown.notLoaded);
    if (shown.laps.empty()) ThrowNoLapLoaded(shown.notLoaded);
    auto comparison = CompareLaps(shown.laps, shown.options);
    if (!comparison) {
        // The error lists the laps that failed to load and then those that loaded.
        std::vector<std::string> labels = shown.notLoaded;
        for (const LapToCompare& lap : shown.laps)
            labels.push_back(lap.dataNumber);
        throw Error("比較できるラップがありません: " + JoinWithCommas(labels));
    }
    shown.comparison = std::move(*comparison);
    shown.picture = ComparisonPicture(shown.comparison);
    shown.preset = PresetFor(session, selection, "-compare.svg");
    // The message appears only when a lap was left out, for either cause.
    if (!shown.notLoaded.empty() || !shown.comparison.leftOut.empty()) {
        std::string message = "比較から外したラップがあります。";
        if (!shown.notLoaded.empty())
            message += "\r読み込めなかったラップ: " + JoinWithCommas(shown.notLoaded);
        for (const LeftOutLap& lap : shown.comparison.leftOut)
            message += "\r" + lap.dataNumber + ": " + LeftOutMessage(lap.reason);
        prompts.ShowInformation(message);
    }
    return shown;
}

void ChangeComparison(ComparisonShown& shown, const std::string& referenceNo, int splits) {
    CompareOptions options;
    options.referenceNo = referenceNo;
    // Example: 0 splits becomes 1, and anything above kMaxSplits becomes kMaxSplits.
    options.splits = std::clamp(splits, 1, kMaxSplits);
    auto comparison = CompareLaps(shown.laps, options);
    if (!comparison) return;  // cannot happen once the laps compared; kept as shown
    // The options are stored only once the comparison succeeds.
    shown.options = options;
    shown.comparison = std::move(*comparison);
    shown.picture = ComparisonPicture(shown.comparison);
}

void SaveComparisonCommand(const ComparisonShown& shown, Prompts& prompts,
                           const PngRenderer& renderPng) {
    const auto target = AskPictureTarget(prompts, shown.preset, SaveType::Comparison);
    if (!target) return;
    // CSV is written from the comparison's data, and any other kind from its picture.
    if (target->kind == FileKind::Csv)
        WriteComparisonCsv(shown.comparison, target->path);
    else
        WritePicture(shown.picture, *target, renderPng);
    // Laps that could not be loaded for the comparison are named again when it is saved.
    TellWritten(prompts, target->path, shown.notLoaded);
}
