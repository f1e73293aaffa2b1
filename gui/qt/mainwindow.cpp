/*
 * Builds the main window from the fixed places of the layout. The lap list is docked left, with
 * labels and buttons beside it, and the lap list has its own context menu. Every command runs
 * through Run, which catches whatever escapes it and shows it as an error. The constructor starts
 * the session and then posts kFillLapListEvent, and customEvent turns that event into FillLapList.
 * The racing line and the lap comparison share one RacingLineView. It is held by a QPointer, so it
 * reads null once that window is gone. FitOuterSize corrects the size once, after the window
 * manager has framed the window.
 */
#include "gui/qt/mainwindow.h"

#include <QApplication>
#include <QFont>
#include <QHeaderView>
#include <QKeyEvent>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <array>
#include <climits>

#include "gui/layout.h"
#include "gui/qt/comparisonbar.h"
#include "gui/qt/errorbox.h"
#include "gui/qt/picturepainter.h"
#include "gui/qt/qtprompts.h"
#include "platform/system.h"

namespace {

// The size is set in pixels, not points, so glyphs keep the pixel scale of the layout's places on
// any screen resolution.
QFont WindowFont() {
    QFont font;
    // The Japanese Gothic face of the platform the window was drawn for, then
    // its metric-compatible stand-in, then any Japanese Gothic.
    font.setFamilies({QStringLiteral("ＭＳ Ｐゴシック"), QStringLiteral("IPAPGothic"),
                      QStringLiteral("Noto Sans CJK JP")});
    font.setPixelSize(15);
    return font;
}

QRect RectOf(const ControlPlace& place) {
    return QRect(place.left, place.top, place.width, place.height);
}

QLabel* NewLabel(QWidget* parent, const ControlPlace& place) {
    auto* label = new QLabel(QString::fromUtf8(place.text), parent);
    label->setTextFormat(Qt::PlainText);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // At least as wide as its text, so that a face with wider glyphs than
    // the one the layout was drawn with never cuts a sentence short.
    const QRect drawn = RectOf(place);
    // For example, a place 200×20 whose text needs 230×18 becomes 230×20 at the same top-left
    // corner.
    label->setGeometry(QRect(drawn.topLeft(), drawn.size().expandedTo(label->sizeHint())));
    return label;
}

QPushButton* NewButton(QWidget* parent, const ControlPlace& place) {
    auto* button = new QPushButton(QString::fromUtf8(place.text), parent);
    // Buttons keep their drawn place exactly; only labels grow to fit their text.
    button->setGeometry(RectOf(place));
    // Enter presses the focused button, as Space does.
    button->setAutoDefault(true);
    return button;
}

void SetUpLapTable(QTableWidget& table) {
    table.setColumnCount(static_cast<int>(kLapListColumns));
    table.setRowCount(1);  // one empty row until the laps are listed
    QStringList headings;
    for (const std::string& heading : kLapListHeadings)
        headings << QString::fromStdString(heading);
    table.setHorizontalHeaderLabels(headings);
    for (int col = 0; col < static_cast<int>(kLapListColumns); ++col)
        table.setColumnWidth(col, kLapColumnWidths[static_cast<std::size_t>(col)]);
    QHeaderView& header = *table.horizontalHeader();
    header.setFixedHeight(kLapRowHeight);
    header.setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header.setHighlightSections(false);
    header.setSectionResizeMode(QHeaderView::Interactive);
    QHeaderView& rows = *table.verticalHeader();
    rows.hide();
    // The minimum goes first because Qt raises a default section size below the minimum up to that
    // minimum. Setting it first lets rows be exactly kLapRowHeight.
    rows.setMinimumSectionSize(kLapRowHeight);
    rows.setDefaultSectionSize(kLapRowHeight);
    rows.setSectionResizeMode(QHeaderView::Fixed);
    table.setSelectionBehavior(QAbstractItemView::SelectRows);
    // One block of rows only, which is what SelectedRows expects.
    table.setSelectionMode(QAbstractItemView::ContiguousSelection);
    table.setEditTriggers(QAbstractItemView::NoEditTriggers);
    table.setTabKeyNavigation(false);  // Tab leaves the list for the button
    table.setShowGrid(true);
    table.setWordWrap(false);
    table.setTextElideMode(Qt::ElideNone);
    // A list of rows scrolls by rows, never leaving half a row at the top.
    table.setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    // The placeholder row gives the keyboard a cursor before any lap is listed.
    table.setCurrentCell(0, 0);
}

// Centred on the screen of the main window, made smaller where it would not
// fit on it.
void PlaceOnScreen(QWidget& window) {
    const QWidget* main = window.parentWidget();
    const QScreen* screen = main != nullptr ? main->screen() : QGuiApplication::primaryScreen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    // For example, an area of 1920×1040 bounds the window to 1728×936. A 1200×1000 window becomes
    // 1200×936 and lands at x 360, y 52 plus the area's origin.
    const QSize size = window.size().boundedTo(area.size() * 0.9);
    window.resize(size);
    window.move(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2);
}

// The lap list: Home and End go to the first and last row (not column), so
// that with Shift they extend the block there, as in the native list.
class LapTable : public QTableWidget {
  public:
    using QTableWidget::QTableWidget;

  protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override {
        // An empty list falls through to the default behaviour.
        if ((action == MoveHome || action == MoveEnd) && rowCount() > 0) {
            const int row = action == MoveHome ? 0 : rowCount() - 1;
            // With no current column, column 0 is used.
            return model()->index(row, std::max(currentColumn(), 0));
        }
        return QTableWidget::moveCursor(action, modifiers);
    }
};

}  // namespace

MainWindow::MainWindow(const ProgramVersion& version, QWidget* parent)
    : QWidget(parent), version_(version) {
    CreateControls();
    // This must come after CreateControls, which makes the two dialogs it uses. prompts_ points
    // here until SetPrompts names another.
    ownPrompts_ = std::make_unique<QtPrompts>(*openDialog, *saveDialog, this);
    prompts_ = ownPrompts_.get();
    // Inside Run, a failing start is shown as an error, and the window is still constructed and
    // usable.
    Run([this] {
        saveDialog->setDirectory(QString::fromStdString(platform::DocumentsFolder()));
        session_ = StartSession(version_);
        ShowFolderHint();
        // The list is filled from the event loop, once the window is up.
        if (!session_.lapFileNames.empty())
            QCoreApplication::postEvent(this, new QEvent(kFillLapListEvent));
    });
}

MainWindow::~MainWindow() = default;

void MainWindow::CreateControls() {
    // The caption is the prefix followed by the version text read as Latin-1.
    setWindowTitle(QString::fromUtf8(kCaptionPrefix) + QString::fromLatin1(version_.version));
    setFont(WindowFont());
    resize(kWindowWidth, kWindowHeight);
    // The window is centred with its inner size on the whole primary screen. FitOuterSize later
    // shrinks it by the frame.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->geometry();
        move(area.x() + (area.width() - kWindowWidth) / 2,
             area.y() + (area.height() - kWindowHeight) / 2);
    }

    lapTable = new LapTable(this);
    SetUpLapTable(*lapTable);
    // height() is kWindowHeight here because of the resize above.
    lapTable->setGeometry(0, 0, kLapTableWidth, height());
    introLabel = NewLabel(this, kTextLabels[0]);
    instructionLabel1 = NewLabel(this, kTextLabels[1]);
    instructionLabel2 = NewLabel(this, kTextLabels[2]);
    exportButton = NewButton(this, kExportButton);
    launchNoteLabel1 = NewLabel(this, kTextLabels[3]);
    launchNoteLabel2 = NewLabel(this, kTextLabels[4]);
    rawLogButton = NewButton(this, kRawLogButton);
    pickedFilesButton = NewButton(this, kPickedFilesButton);
    rawLogButton->hide();  // their commands stay out of the user's reach
    pickedFilesButton->hide();

    // Where the laps were looked for, small and grey in the free space below
    // the texts (over the hidden buttons, which never show).
    folderHintLabel = new QLabel(this);
    folderHintLabel->setTextFormat(Qt::PlainText);
    folderHintLabel->setWordWrap(true);
    folderHintLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    QFont hintFont = font();
    hintFont.setPixelSize(12);
    folderHintLabel->setFont(hintFont);
    QPalette grey = folderHintLabel->palette();
    grey.setColor(QPalette::WindowText, QColor(0x70, 0x70, 0x70));
    folderHintLabel->setPalette(grey);
    folderHintLabel->setGeometry(RectOf(kFolderHint));

    // The chain runs raw log, list, picked files, export. Hidden widgets take no focus, so Tab
    // moves between the list and the export button.
    setTabOrder(rawLogButton, lapTable);
    setTabOrder(lapTable, pickedFilesButton);
    setTabOrder(pickedFilesButton, exportButton);
    lapTable->setFocus();

    openDialog = new QFileDialog(this);
    SetUpOpenDialog(*openDialog, QString::fromStdString(platform::AnalysisSoftwareDataFolder()));
    saveDialog = new QFileDialog(this);
    SetUpSaveDialog(*saveDialog);

    // This needs lapTable to exist, since the menu is wired to its signals.
    CreateLapMenu();

    connect(exportButton, &QPushButton::clicked, this, &MainWindow::ExportSelectedLaps);
    connect(rawLogButton, &QPushButton::clicked, this, &MainWindow::ExportRawLog);
    connect(pickedFilesButton, &QPushButton::clicked, this, &MainWindow::ExportPickedLapFiles);
}

void MainWindow::CreateLapMenu() {
    lapMenu = new QMenu(this);
    showRacingLineAction = lapMenu->addAction(QStringLiteral("走行ラインを表示"));
    saveRacingLineAction = lapMenu->addAction(QStringLiteral("走行ライン画像を保存…"));
    saveGpxAction = lapMenu->addAction(QStringLiteral("GPXで保存…"));
    connect(showRacingLineAction, &QAction::triggered, this, &MainWindow::ShowRacingLine);
    connect(saveRacingLineAction, &QAction::triggered, this, &MainWindow::SaveRacingLine);
    connect(saveGpxAction, &QAction::triggered, this, &MainWindow::SaveGpx);
    compareLapsAction = lapMenu->addAction(QStringLiteral("ラップ比較…"));
    connect(compareLapsAction, &QAction::triggered, this, &MainWindow::CompareLaps);
    lapTable->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(lapTable, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        if (session_.lapRows.empty()) return;  // nothing to draw
        // The position comes in viewport coordinates, so it is mapped from the viewport, not the
        // table.
        lapMenu->popup(lapTable->viewport()->mapToGlobal(at));
    });
    // A double click shows that lap's racing line.
    connect(lapTable, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        // This skips the placeholder row shown while no laps are listed.
        if (row < 0 || static_cast<std::size_t>(row) >= session_.lapRows.size()) return;
        // Selecting the clicked row makes the racing line show that lap alone.
        lapTable->selectRow(row);
        ShowRacingLine();
    });
}

void MainWindow::SetPrompts(Prompts* prompts) {
    // A null pointer brings back the window's own dialogs.
    prompts_ = prompts != nullptr ? prompts : ownPrompts_.get();
}

void MainWindow::SetErrorDisplay(ErrorDisplay display) {
    errorDisplay_ = std::move(display);
}

void MainWindow::Run(const std::function<void()>& command) noexcept {
    try {
        command();
    } catch (...) {
        // DescribeCurrentException is called inside the handler, where the caught exception is
        // still current.
        const QString caption = ErrorBoxCaption();
        const QString text = ErrorBoxText(DescribeCurrentException());
        if (errorDisplay_)
            errorDisplay_(caption, text);
        else
            ShowErrorBox(QApplication::activeWindow(), caption, text);
    }
}

// For example, ranges 2–4 and 7–7 give rows 2 to 7. With no selection the current row is used
// alone, and with no current row the result is nothing.
std::optional<RowRange> MainWindow::SelectedRows() const {
    // The list allows one block only; should it ever hold more, the rows
    // from the first to the last are meant.
    int top = INT_MAX, bottom = -1;
    for (const QTableWidgetSelectionRange& range : lapTable->selectedRanges()) {
        top = std::min(top, range.topRow());
        bottom = std::max(bottom, range.bottomRow());
    }
    if (bottom < 0) {
        if (lapTable->currentRow() < 0) return std::nullopt;
        top = bottom = lapTable->currentRow();
    }
    // Both ends are non-negative here, either from a selection range or from the current row.
    return RowRange{static_cast<std::size_t>(top), static_cast<std::size_t>(bottom)};
}

void MainWindow::ExportSelectedLaps() {
    // The selection is read when the command runs, not when it was wired.
    Run([this] { ExportSelectedLapsCommand(session_, SelectedRows(), *prompts_); });
}

void MainWindow::ExportPickedLapFiles() {
    Run([this] { ExportPickedLapFilesCommand(session_, *prompts_); });
}

void MainWindow::ExportRawLog() {
    Run([this] { ExportRawLogCommand(session_, *prompts_); });
}

void MainWindow::ShowRacingLine() {
    Run([this] {
        if (session_.lapRows.empty()) return;
        const auto rows = SelectedRows();
        Picture picture = RacingLineOfSelection(session_, rows);
        // This is the file name offered when the shown picture is saved later.
        racingLineName_ = PresetFor(session_, rows, ".svg");
        // One window: a second look replaces its picture.
        if (racingLineWindow_) {
            racingLineWindow_->SetPicture(std::move(picture));
        } else {
            racingLineWindow_ = new RacingLineView(
                std::move(picture), [this] { SaveShownPicture(); }, this);
            PlaceOnScreen(*racingLineWindow_);
        }
        // An existing view may be hidden or behind other windows, so it is shown, raised and
        // activated each time.
        racingLineWindow_->show();
        racingLineWindow_->raise();
        racingLineWindow_->activateWindow();
    });
}

void MainWindow::SaveRacingLine() {
    Run([this] { SaveRacingLineCommand(session_, SelectedRows(), *prompts_, PicturePng); });
}

void MainWindow::SaveShownPicture() {
    Run([this] {
        // A view showing a comparison has a bar. The comparison is then saved, and otherwise the
        // plain picture under racingLineName_.
        if (racingLineWindow_ && racingLineWindow_->Bar() != nullptr && comparison_)
            SaveComparisonCommand(*comparison_, *prompts_, PicturePng);
        else if (racingLineWindow_)
            SavePictureCommand(racingLineWindow_->Shown(), racingLineName_, *prompts_, PicturePng);
    });
}

void MainWindow::CompareLaps() {
    Run([this] {
        if (session_.lapRows.empty()) return;
        ComparisonShown shown = CompareSelectionCommand(session_, SelectedRows(), *prompts_);
        std::vector<std::string> laps;
        for (const ComparedLap& lap : shown.comparison.laps)
            laps.push_back(lap.dataNumber);
        // c refers into `shown`, so it must be read before `shown` is moved into comparison_
        // below.
        const Comparison& c = shown.comparison;
        // The view reads c.laps[c.reference], so the returned comparison must hold that lap.
        auto* bar =
            new ComparisonBar(laps, c.laps[c.reference].dataNumber, shown.options.splits,
                              [this](const std::string& referenceNo, int splits) {
                                  // Capturing by reference is fine here because Run calls the
                                  // lambda before the callback returns.
                                  Run([&] {
                                      // The comparison or the view may be gone by the time the bar
                                      // reports a change.
                                      if (!comparison_ || !racingLineWindow_) return;
                                      ChangeComparison(*comparison_, referenceNo, splits);
                                      // Only the picture is replaced; the bar and its values stay
                                      // as they are.
                                      racingLineWindow_->SetComparisonPicture(comparison_->picture);
                                  });
                              });
        comparison_ = std::move(shown);
        if (!racingLineWindow_) {
            racingLineWindow_ = new RacingLineView(
                comparison_->picture, [this] { SaveShownPicture(); }, this);
            PlaceOnScreen(*racingLineWindow_);
        }
        // A view that showed a plain racing line switches to the comparison and its bar.
        racingLineWindow_->SetComparison(comparison_->picture, bar);
        racingLineWindow_->show();
        racingLineWindow_->raise();
        racingLineWindow_->activateWindow();
    });
}

void MainWindow::SaveGpx() {
    Run([this] { SaveGpxCommand(session_, SelectedRows(), *prompts_); });
}

void MainWindow::FillLapList() {
    Run([this] {
        // The rows made before an error are shown with it.
        struct ShowRows {
            // The destructor runs both when FillLapList returns and while its exception unwinds,
            // before Run's handler shows the error.
            MainWindow& window;
            ~ShowRows() {
                window.ShowLapRows();
                window.ShowFolderHint();
            }
        } show{*this};
        ::FillLapList(session_);
    });
}

void MainWindow::ShowLapRows() {
    const auto& rows = session_.lapRows;
    // At least one row is kept, so an empty list keeps its placeholder row.
    lapTable->setRowCount(std::max<int>(static_cast<int>(rows.size()), 1));
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (std::size_t col = 0; col < kLapListColumns; ++col) {
            // Each row's cells must hold kLapListColumns entries.
            auto* item = new QTableWidgetItem(QString::fromStdString(rows[r].cells[col]));
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);  // never edited
            lapTable->setItem(static_cast<int>(r), static_cast<int>(col), item);
        }
    }
    if (!rows.empty()) {
        // The first lap starts selected, so the export button and the menu have a lap at once.
        lapTable->setCurrentCell(0, 0);
        lapTable->selectRow(0);
    }
}

void MainWindow::ShowFolderHint() {
    folderHintLabel->setText(ShownLines(LapListHint(session_)));
}

void MainWindow::customEvent(QEvent* event) {
    // Other custom events are ignored.
    if (event->type() == kFillLapListEvent) FillLapList();
}

void MainWindow::resizeEvent(QResizeEvent* event) {
    // Docked left: the list keeps its width and fills the inner height.
    lapTable->setGeometry(0, 0, kLapTableWidth, event->size().height());
    QWidget::resizeEvent(event);
}

void MainWindow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The frame is known only once the window manager has put one around
    // the window, which may be a moment after it is shown.
    QTimer::singleShot(0, this, [this] { FitOuterSize(); });
}

void MainWindow::moveEvent(QMoveEvent* event) {
    QWidget::moveEvent(event);
    // A move after showing is another chance to learn the frame if it was unknown when the window
    // was shown.
    FitOuterSize();
}

void MainWindow::FitOuterSize() {
    // The fit happens once, and only while the window is visible.
    if (outerSizeFitted_ || !isVisible()) return;
    const QSize frame = frameGeometry().size() - geometry().size();
    // A zero frame means nothing is known yet, so a later move event tries again.
    if (frame.width() <= 0 && frame.height() <= 0) return;  // no frame reported (yet)
    outerSizeFitted_ = true;
    // For example, a frame of 16×39 gives an inner size of kWindowWidth−16 by kWindowHeight−39, so
    // the framed window measures kWindowWidth by kWindowHeight.
    resize(kWindowWidth - frame.width(), kWindowHeight - frame.height());
}
