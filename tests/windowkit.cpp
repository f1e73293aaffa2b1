/*
 * Test fixture and helpers that run a MainWindow against a throwaway Wine prefix, home and work
 * folder. SetUp creates the folders, points WINEPREFIX and HOME at them and makes the work folder
 * current. TearDown restores the working directory, and StartAfresh runs both around deleting the
 * folders. Lap sessions go either into AppDataTemp() or into a prefix whose user.reg names an
 * install path. Create sends error displays into `errors`, and Open also shows the window and
 * delivers the posted lap-list fill. The free helpers read and click the lap table, with row 0 as
 * its header and row r as table row r − 1.
 */
#include "tests/windowkit.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QTest>
#include <climits>
#include <cstdlib>
#include <filesystem>

#include "tools/samplesession.h"

namespace {

// Counts the private messages that reach the window.
class FillEventCounter : public QObject {
  public:
    int count = 0;

  protected:
    // Returns false so every counted event still reaches the window; only the count is observed.
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == kFillLapListEvent) ++count;
        return false;
    }
};

// Other SessionOptions fields keep their defaults; only lap count and samples per lap are set
// here.
SessionOptions Laps(int laps, int samples) {
    SessionOptions options;
    options.laps = laps;
    options.samplesPerLap = samples;
    return options;
}

}  // namespace

void WindowTest::SetUp() {
    std::filesystem::create_directories(Prefix());
    std::filesystem::create_directories(WorkFolder());
    std::filesystem::create_directories(Home());
    std::filesystem::create_directories(OutFolder());
    ::setenv("WINEPREFIX", Prefix().c_str(), 1);
    ::setenv("HOME", Home().c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    ::unsetenv("XDG_DOCUMENTS_DIR");
    // Saved so TearDown can return to it before StartAfresh removes the work folder.
    oldCwd_ = std::filesystem::current_path().string();
    std::filesystem::current_path(WorkFolder());

    // Each test, and each StartAfresh, begins with no recorded errors.
    errors.clear();
}

void WindowTest::TearDown() {
    std::filesystem::current_path(oldCwd_);
    ::unsetenv("WINEPREFIX");
}

void WindowTest::StartAfresh() {
    // Runs first so the current directory is back at oldCwd_ before the work folder is removed.
    TearDown();
    for (const std::string& folder : {Prefix(), WorkFolder(), Home(), OutFolder()})
        std::filesystem::remove_all(folder);
    SetUp();
}

void WindowTest::WriteAppDataSession(int laps, int samples) {
    WriteSession(AppDataTemp(), Laps(laps, samples));
}

void WindowTest::WriteRegistrySession(int laps, int samples) {
    // The dosdevices/c: link to ../drive_c maps the C: drive of InstallPath in user.reg onto this
    // prefix's drive_c, so the session written below lies where that path points.
    std::filesystem::create_directories(Prefix() + "/dosdevices");
    std::filesystem::create_directories(Prefix() + "/drive_c/Program Files/Laprix");
    std::filesystem::create_directory_symlink("../drive_c", Prefix() + "/dosdevices/c:");
    WriteSession(Prefix() + "/drive_c/Program Files/Laprix/Temp/", Laps(laps, samples));
    WriteBytes(Prefix() + "/user.reg",
               "WINE REGISTRY Version 2\n"
               ";; All keys relative to \\\\User\\\\S-1-5-21-0-0-0-1000\n\n"
               "[Software\\\\Laprix] 1336046400\n"
               "\"InstallPath\"=\"C:\\\\Program Files\\\\Laprix\\\\\"\n");
}

std::unique_ptr<MainWindow> WindowTest::Create(const ProgramVersion& version) {
    auto window = std::make_unique<MainWindow>(version);
    // Errors go into `errors` instead of a dialog so tests can check caption and text; the lambda
    // holds `this`, so the window must not outlive the fixture.
    window->SetErrorDisplay([this](const QString& caption, const QString& text) {
        errors.push_back({caption, text});
    });
    return window;
}

int WindowTest::DeliverFillLapList(MainWindow& window) {
    FillEventCounter counter;
    // Installed only around the flush so the count covers just these events; 0 means no fill was
    // posted.
    window.installEventFilter(&counter);
    QCoreApplication::sendPostedEvents(&window, kFillLapListEvent);
    window.removeEventFilter(&counter);
    return counter.count;
}

std::unique_ptr<MainWindow> WindowTest::Open(const ProgramVersion& version) {
    auto window = Create(version);
    // Shown first, then any fill request posted so far is delivered, so the lap table is filled
    // when Open returns.
    window->show();
    DeliverFillLapList(*window);
    return window;
}

// Row 0 reads the horizontal header and row r reads table row r − 1; a missing item gives an empty
// string.
std::string CellText(const MainWindow& window, int col, int row) {
    const QTableWidgetItem* item =
        row == 0 ? window.lapTable->horizontalHeaderItem(col) : window.lapTable->item(row - 1, col);
    return item != nullptr ? item->text().toStdString() : std::string();
}

int ShownRows(const MainWindow& window) {
    // Counts the header as a row, matching CellText: a table of 5 laps shows 6.
    return window.lapTable->rowCount() + 1;
}

std::pair<int, int> SelectedLapRows(const MainWindow& window) {
    // Spans all selected ranges, smallest top to largest bottom, and falls back to the current row
    // when nothing is selected. Results use CellText numbering, so table rows 0 to 2 give {1, 3},
    // and no current row (−1) gives {0, 0}.
    int top = INT_MAX, bottom = -1;
    for (const QTableWidgetSelectionRange& range : window.lapTable->selectedRanges()) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
    }
    if (bottom < 0) top = bottom = window.lapTable->currentRow();
    return {top + 1, bottom + 1};
}

QPoint RowCentre(MainWindow& form, int row) {
    QTableWidget& grid = *form.lapTable;
    // Row numbering as in CellText, so row must be at least 1; the point is the centre of column
    // 0.
    return grid.visualRect(grid.model()->index(row - 1, 0)).center();
}

void ClickRow(MainWindow& form, int row, Qt::KeyboardModifiers keys) {
    QTest::mouseClick(form.lapTable->viewport(), Qt::LeftButton, keys, RowCentre(form, row));
}

void DragRows(MainWindow& form, int from, int to) {
    QWidget* viewport = form.lapTable->viewport();
    // Press, move and release at row centres, so the selection is dragged from `from` to `to`.
    QTest::mousePress(viewport, Qt::LeftButton, Qt::NoModifier, RowCentre(form, from));
    QTest::mouseMove(viewport, RowCentre(form, to));
    QTest::mouseRelease(viewport, Qt::LeftButton, Qt::NoModifier, RowCentre(form, to));
}

void SelectRows(MainWindow& form, int top, int bottom) {
    ClickRow(form, top);
    // A plain click selects top, then a shift-click extends the selection to bottom.
    if (bottom != top) ClickRow(form, bottom, Qt::ShiftModifier);
}
