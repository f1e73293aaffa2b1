// The window as it comes up: its controls, the data folder lookups of both
// programs, the lap list filled from the event loop, selecting and focus.
#include <QApplication>
#include <QFontInfo>
#include <QHeaderView>
#include <QLineEdit>
#include <QTest>
#include <filesystem>

#include "tests/kit/programs.h"
#include "tests/kit/prompts.h"
#include "tests/windowkit.h"
#include "tools/samplesession.h"

namespace {

// Path of the command-line program, taken from the LAPCSV_PATH macro given at build time.
const std::string kLapcsv = LAPCSV_PATH;

// Turns a QString into std::string, so control texts compare directly with the UTF-8 literals
// below and print readably when a check fails.
std::string Text(const QString& text) {
    return text.toStdString();
}

TEST_F(WindowTest, ShowsTheControlsAsDrawn) {
    struct Caption {
        const ProgramVersion& deliverable;
        QString text;
    };
    // Each version gets its own window, created but never shown, since only its title is compared;
    // that window goes out of scope at the end of each pass.
    for (const Caption& c : {Caption{kVersion1, "Laprix to CSV for Quorbel Ver1.1.0"},
                             Caption{kVersion2, "Laprix to CSV for Quorbel Ver2.0.0"}}) {
        auto form = Create(c.deliverable);
        EXPECT_EQ(form->windowTitle(), c.text);
    }

    auto form = Create(kVersion2);
    // The window is shown before the checks below, because a child of a hidden window reports
    // isVisible() as false whatever its own state.
    form->show();
    EXPECT_EQ(form->size(), QSize(891, 303));
    // The families are compared as an ordered list, so the fallback order of the Japanese faces is
    // part of what is checked.
    EXPECT_EQ(form->font().families(),
              QStringList({"ＭＳ Ｐゴシック", "IPAPGothic", "Noto Sans CJK JP"}));
    EXPECT_EQ(form->font().pixelSize(), 15);
    // The face drawn is one of them (our scripts install IPAPGothic), never
    // a face without Japanese glyphs.
    EXPECT_TRUE(form->font().families().contains(QFontInfo(form->introLabel->font()).family()))
        << QFontInfo(form->introLabel->font()).family().toStdString();

    struct Label {
        QLabel* control;
        const char* text;
        QPoint place;
    };
    // Each label must sit at its point, be visible and take no focus, which keeps Tab moving only
    // between the grid and the export button, as the focus test below checks.
    for (const Label& l : {
             Label{form->introLabel, "\"Quorbel\"用のCSVファイルを出力します。", {560, 8}},
             Label{form->instructionLabel1, "ラップ、あるいは連続する複数のラップを", {560, 32}},
             Label{
                 form->instructionLabel2, "選択し「出力」ボタンをクリックして下さい。", {560, 56}},
             Label{form->launchNoteLabel1, "※Laprix解析ソフトを実行し、出力したい", {560, 144}},
             Label{form->launchNoteLabel2,
                   "\u3000 データを表示している状態で起動してください。",
                   {560, 160}},
         }) {
        EXPECT_EQ(Text(l.control->text()), l.text);
        EXPECT_EQ(l.control->pos(), l.place) << l.text;
        EXPECT_TRUE(l.control->isVisible()) << l.text;
        EXPECT_EQ(l.control->focusPolicy(), Qt::NoFocus) << l.text;
    }

    struct Button {
        QPushButton* control;
        const char* caption;
        QRect place;
        bool visible;
    };
    // Only the export button is expected to be visible; the other two keep their captions and
    // geometry but stay hidden in this window.
    for (const Button& b :
         {Button{form->exportButton, "出力", {664, 88, 75, 25}, true},
          Button{form->rawLogButton, "..", {560, 206, 33, 25}, false},
          Button{form->pickedFilesButton, "Button1", {560, 240, 75, 25}, false}}) {
        EXPECT_EQ(Text(b.control->text()), b.caption);
        EXPECT_EQ(b.control->geometry(), b.place) << b.caption;
        EXPECT_EQ(b.control->isVisible(), b.visible) << b.caption;
    }

    QTableWidget& grid = *form->lapTable;
    EXPECT_EQ(grid.geometry(), QRect(0, 0, 553, 303));
    ASSERT_EQ(grid.columnCount(), 6);
    // Widths in pixels of the six columns, left to right; the loop indexes this array by column,
    // so it must keep six entries to match columnCount.
    const int widths[] = {77, 101, 82, 78, 94, 77};
    for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(grid.columnWidth(col), widths[col]) << col;
        // kLapListHeadings is indexed by std::size_t, hence the cast from the int column.
        EXPECT_EQ(Text(grid.horizontalHeaderItem(col)->text()),
                  kLapListHeadings[static_cast<std::size_t>(col)]);
    }
    EXPECT_EQ(grid.horizontalHeader()->height(), 24);
    // The first row is as tall as the heading, 24 pixels each.
    EXPECT_EQ(grid.rowHeight(0), 24);
    EXPECT_EQ(ShownRows(*form), 2);  // the heading row and one empty row
    EXPECT_EQ(CellText(*form, 0, 1), "");
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    // Only column 0 is checked for the Interactive resize mode.
    EXPECT_EQ(grid.horizontalHeader()->sectionResizeMode(0), QHeaderView::Interactive);
    EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
    // ContiguousSelection allows one block of rows at most, so a selection is always a single lap
    // or a run of consecutive laps.
    EXPECT_EQ(grid.selectionMode(), QAbstractItemView::ContiguousSelection);
    EXPECT_EQ(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_TRUE(grid.showGrid());
    // A list of rows scrolls by whole rows.
    EXPECT_EQ(grid.verticalScrollMode(), QAbstractItemView::ScrollPerItem);
    // currentRow counts from 0 while SelectedLapRows counts laps from 1, so row 0 being current
    // reads as the block 1 to 1, even in an empty list.
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(SelectedLapRows(*form).first, 1);
    EXPECT_EQ(SelectedLapRows(*form).second, 1);
}

// Resized to 1200 by 500, the grid takes the new height but keeps its 553 width at the left edge,
// and the export button stays at its fixed place.
TEST_F(WindowTest, KeepsTheGridDockedLeftWhenResized) {
    auto form = Create(kVersion2);
    form->show();
    form->resize(1200, 500);
    EXPECT_EQ(form->lapTable->geometry(), QRect(0, 0, 553, 500));
    EXPECT_EQ(form->exportButton->geometry(), QRect(664, 88, 75, 25));
}

// Focus can only be read once the window is active, hence setActiveWindow and the wait; a first
// Tab goes from the grid to the export button and a second wraps back, so the tab chain holds just
// these two.
TEST_F(WindowTest, FocusStartsInTheGridAndTabGoesToTheButtonAndBack) {
    auto form = Create(kVersion2);
    form->show();
    QApplication::setActiveWindow(form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(form.get()));
    EXPECT_EQ(QApplication::focusWidget(), form->lapTable);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->exportButton);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), form->lapTable);
}

// Both programs' lookups of the data folder, on prefixes with and without
// laps: the list is filled from the one message, posted only when names
// were found, and the hint below the texts says where the laps were looked
// for and, when none were found, why.
TEST_F(WindowTest, FindsTheLapsOfEitherProgram) {
    // Where the session is written before the window is created: nowhere, an empty data folder,
    // version 2's data folder, the folder version 1 reads from the registry, or the current
    // folder.
    enum class Laps { None, EmptyFolder, AppData, Registry, WorkFolder };
    struct Case {
        const char* name;
        const ProgramVersion& deliverable;
        Laps where;
        int lapCount;
        bool prefixMissing;
        std::string expectedTempDir;  // "<prefix>" stands for the prefix
        const char* hintEnd;          // the sentence after the folder, if any
    };
    const char* kNoFolder = "このフォルダはありません。";
    const char* kNoLaps = "ラップファイルが見つかりません。";
    const char* kNoInstallPath =
        "Laprix のインストール先が登録されていないため、作業フォルダを探しました。";
    // The version 1 cases without a registry value expect an empty dataFolder; the hint then names
    // the work folder instead, as worked out below.
    const Case cases[] = {
        {"2.0.0 with laps", kVersion2, Laps::AppData, 4, false,
         "<prefix>/drive_c/ProgramData/Laprix/temp/", ""},
        {"2.0.0 with one lap", kVersion2, Laps::AppData, 1, false,
         "<prefix>/drive_c/ProgramData/Laprix/temp/", ""},
        {"1.1.0 with laps", kVersion1, Laps::Registry, 3, false,
         "<prefix>/dosdevices/c:/Program Files/Laprix/Temp/", ""},
        {"2.0.0 on an empty prefix", kVersion2, Laps::None, 0, false,
         "<prefix>/drive_c/ProgramData/Laprix/temp/", kNoFolder},
        {"2.0.0 with an empty folder", kVersion2, Laps::EmptyFolder, 0, false,
         "<prefix>/drive_c/ProgramData/Laprix/temp/", kNoLaps},
        {"1.1.0 on an empty prefix", kVersion1, Laps::None, 0, false, "", kNoInstallPath},
        {"2.0.0 on a missing prefix", kVersion2, Laps::None, 0, true,
         "<prefix>/drive_c/ProgramData/Laprix/temp/", kNoFolder},
        {"1.1.0 on a missing prefix", kVersion1, Laps::None, 0, true, "", kNoInstallPath},
        // Without its registry value 1.1.0 looks in the current folder.
        {"1.1.0 with laps in the current folder", kVersion1, Laps::WorkFolder, 2, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartAfresh();
        // A missing prefix is made by removing the whole prefix folder, so the lookup meets no
        // folder at all rather than an empty one.
        if (c.prefixMissing) std::filesystem::remove_all(Prefix());
        if (c.where == Laps::AppData) WriteAppDataSession(c.lapCount);
        if (c.where == Laps::EmptyFolder) std::filesystem::create_directories(AppDataTemp());
        if (c.where == Laps::Registry) WriteRegistrySession(c.lapCount);
        if (c.where == Laps::WorkFolder)
            WriteSession(WorkFolder(), {.laps = c.lapCount, .samplesPerLap = 20});

        auto form = Create(c.deliverable);
        std::string expectedTempDir = c.expectedTempDir;
        // Replaces the 8 characters of "<prefix>" with the real prefix path, so
        // "<prefix>/drive_c/..." becomes Prefix() + "/drive_c/..."; an empty expectation stays
        // empty.
        if (expectedTempDir.starts_with("<prefix>")) expectedTempDir.replace(0, 8, Prefix());
        EXPECT_EQ(form->CurrentSession().dataFolder, expectedTempDir);
        // The lap file names are already found when the window is created, before any event runs,
        // while the rows are filled only later.
        EXPECT_EQ(form->CurrentSession().lapFileNames.size(), static_cast<std::size_t>(c.lapCount));
        EXPECT_EQ(ShownRows(*form), 2);  // nothing listed before the event loop runs
        form->show();
        // The fill message arrives once when names were found and never otherwise, and a second
        // delivery finds nothing, so the list is not filled twice.
        EXPECT_EQ(DeliverFillLapList(*form), c.lapCount > 0 ? 1 : 0);
        EXPECT_EQ(DeliverFillLapList(*form), 0);
        EXPECT_EQ(form->CurrentSession().lapRows.size(), static_cast<std::size_t>(c.lapCount));
        // The grid shows a heading row plus one row per lap but never fewer than two, so 4 laps
        // give 5 rows, while 0 or 1 lap give 2.
        EXPECT_EQ(ShownRows(*form), std::max(2, c.lapCount + 1));
        EXPECT_EQ(CellText(*form, 0, 1), c.lapCount > 0 ? "0001" : "");
        EXPECT_TRUE(errors.empty());
        // With no data folder the hint names the work folder, where the laps were looked for
        // instead.
        const std::string where = expectedTempDir.empty() ? WorkFolder() : expectedTempDir;
        std::string hint = "ラップファイルの場所: " + where;
        // The reason goes on a second line only for cases that give one; an empty hintEnd leaves
        // the hint at one line.
        if (*c.hintEnd != '\0') hint += std::string("\n") + c.hintEnd;
        EXPECT_EQ(form->folderHintLabel->text().toStdString(), hint);
        EXPECT_TRUE(form->folderHintLabel->isVisible());
    }
}

TEST_F(WindowTest, ListsTheLaps) {
    WriteAppDataSession(5);
    auto form = Open(kVersion2);

    EXPECT_EQ(ShownRows(*form), 6);
    EXPECT_EQ(form->CurrentSession().lapRows.size(), 5u);
    // The first lap is the current, selected row: the focus mark is on it.
    EXPECT_EQ(form->lapTable->currentRow(), 0);
    EXPECT_EQ(SelectedLapRows(*form), std::make_pair(1, 1));
    // CellText takes a column and then a row counted from the heading row at 0: column 0 holds the
    // lap numbers, so row 5 reads "0005", and columns 1 and 2 of row 1 hold the first lap's date
    // and time.
    EXPECT_EQ(CellText(*form, 0, 5), "0005");
    EXPECT_EQ(CellText(*form, 1, 1), "2012/05/03");
    EXPECT_EQ(CellText(*form, 2, 1), "12:00:00");
}

TEST_F(WindowTest, SelectsOneRowOrABlockWithTheMouse) {
    enum class Step { Click, ShiftClick, Drag };
    struct Action {
        Step kind;
        int row;
        int to = 0;  // for a drag
    };
    struct Case {
        const char* name;
        std::vector<Action> actions;
        int top, bottom;
    };
    const Case cases[] = {
        {"a click", {{Step::Click, 3}}, 3, 3},
        {"a shift-click below", {{Step::Click, 2}, {Step::ShiftClick, 4}}, 2, 4},
        {"a shift-click above", {{Step::Click, 4}, {Step::ShiftClick, 1}}, 1, 4},
        {"a drag", {{Step::Drag, 1, 3}}, 1, 3},
        {"a click after a block", {{Step::Drag, 1, 3}, {Step::Click, 5}}, 5, 5},
    };
    WriteAppDataSession(5, 20);
    auto form = Open(kVersion2);
    // The window is opened once, so every case runs on the selection the previous one left; the
    // last case checks that a plain click replaces a dragged block.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const Action& a : c.actions) {
            if (a.kind == Step::Click) ClickRow(*form, a.row);
            if (a.kind == Step::ShiftClick) ClickRow(*form, a.row, Qt::ShiftModifier);
            if (a.kind == Step::Drag) DragRows(*form, a.row, a.to);
        }
        EXPECT_EQ(SelectedLapRows(*form).first, c.top);
        EXPECT_EQ(SelectedLapRows(*form).second, c.bottom);
        // Whatever the gesture, the result is one range spanning every column, since rows are
        // selected whole.
        EXPECT_EQ(form->lapTable->selectedRanges().size(), 1);
        EXPECT_EQ(form->lapTable->selectedRanges().value(0).columnCount(),
                  static_cast<int>(kLapListColumns));
    }
    // A double click edits nothing.
    QTest::mouseDClick(form->lapTable->viewport(), Qt::LeftButton, {}, RowCentre(*form, 2));
    EXPECT_TRUE(form->lapTable->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(CellText(*form, 0, 2), "0002");
}

// The same keys give the same block as in the native window's list.
TEST_F(WindowTest, HomeEndAndCtrlAMoveAndSelectAsTheNativeList) {
    WriteAppDataSession(5, 20);
    auto form = Open(kVersion2);
    // Each step starts from the selection and current row left by the one before: after the click
    // on row 2, Shift+End spans 2 to 5, Home collapses to 1, Shift+End spans 1 to 5, Up from row 5
    // lands on 4, Shift+Home spans 1 to 4 and End lands on 5.
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        int top, bottom;  // rows from 1
    } steps[] = {
        {Qt::Key_End, Qt::ShiftModifier, 2, 5},  {Qt::Key_Home, Qt::NoModifier, 1, 1},
        {Qt::Key_End, Qt::ShiftModifier, 1, 5},  {Qt::Key_Up, Qt::NoModifier, 4, 4},
        {Qt::Key_Home, Qt::ShiftModifier, 1, 4}, {Qt::Key_End, Qt::NoModifier, 5, 5},
        {Qt::Key_A, Qt::ControlModifier, 1, 5},
    };
    ClickRow(*form, 2);
    for (const auto& s : steps) {
        // The trace names the key as text, such as "Shift+End", so a failing step can be told
        // apart.
        SCOPED_TRACE(QKeySequence(s.key | s.mods).toString().toStdString());
        QTest::keyClick(form->lapTable, s.key, s.mods);
        EXPECT_EQ(SelectedLapRows(*form), std::make_pair(s.top, s.bottom));
        EXPECT_EQ(form->lapTable->selectedRanges().size(), 1);
    }
}

TEST_F(WindowTest, StartsTheDialogsInTheirFolders) {
    struct Case {
        const char* name;
        bool hasDocuments;
        std::string saveFolder;
    };
    // The analysis software is installed: the open dialog's folder exists.
    WriteRegistrySession(1, 10);
    // The folder is made under drive_c while the open dialog is expected under dosdevices/c:, so
    // both paths must lead to the same folder.
    std::filesystem::create_directories(Prefix() + "/drive_c/Program Files/Laprix/Data");
    for (const Case& c : {Case{"with a documents folder", true, Home() + "/Documents"},
                          Case{"without one", false, Home()}}) {
        SCOPED_TRACE(c.name);
        // Documents exists only in the first case and is removed at the end of every pass, so the
        // second case finds none and the save dialog falls back to the home folder.
        if (c.hasDocuments) std::filesystem::create_directories(Home() + "/Documents");
        auto form = Create(kVersion2);
        // Both folders are read right after creation, without opening either dialog.
        EXPECT_EQ(form->saveDialog->directory().absolutePath().toStdString(), c.saveFolder);
        EXPECT_EQ(form->openDialog->directory().absolutePath().toStdString(),
                  Prefix() + "/dosdevices/c:/Program Files/Laprix/Data");
        std::filesystem::remove_all(Home() + "/Documents");
    }
}

}  // namespace
