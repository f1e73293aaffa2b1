// The lap list's menu: the racing line shown in a window of its own, saved
// as SVG or PNG, and the laps saved as GPX, each through the save dialog and
// the same question and message as the CSV export.
#include <QApplication>
#include <QContextMenuEvent>
#include <QTest>
#include <filesystem>

#include "gui/qt/picturepainter.h"
#include "gui/qt/racinglineview.h"
#include "tests/kit/programs.h"
#include "tests/kit/prompts.h"
#include "tests/pictureprobes.h"
#include "tests/windowkit.h"

namespace {

// Three laps of 200 samples each in version 2's data folder, with the window opened and its
// prompts replaced by a script, so saves take scripted paths and answers and record what was
// asked.
class WindowRacingLineTest : public WindowTest {
  protected:
    void SetUp() override {
        WindowTest::SetUp();
        WriteAppDataSession(3, 200);
        form = Open(kVersion2);
        form->SetPrompts(&prompts);
    }
    // The window is given the address of prompts, and members are destroyed in reverse order, so
    // prompts would go before form; resetting form here ends the window while the prompts it
    // points to still exist.
    void TearDown() override {
        form.reset();
        WindowTest::TearDown();
    }

    std::unique_ptr<MainWindow> form;
    ScriptedPrompts prompts;
};

TEST_F(WindowRacingLineTest, TheMenuKeyOpensTheLapMenu) {
    // A keyboard context-menu event, as the menu key sends, delivered straight to the grid's
    // viewport, must open the lap menu with its four actions in order.
    QContextMenuEvent byKey(QContextMenuEvent::Keyboard, QPoint(10, 10),
                            form->lapTable->viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(form->lapTable->viewport(), &byKey);
    ASSERT_TRUE(form->lapMenu->isVisible());
    QStringList texts;
    for (const QAction* action : form->lapMenu->actions())
        texts << action->text();
    EXPECT_EQ(texts, QStringList({"走行ラインを表示", "走行ライン画像を保存…", "GPXで保存…",
                                  "ラップ比較…"}));
    // The menu is closed so it does not stay open after the test.
    form->lapMenu->close();
}

TEST_F(WindowRacingLineTest, ShowsTheSelectedLapsAndClosesWithEscape) {
    SelectRows(*form, 1, 2);
    form->showRacingLineAction->trigger();
    QWidget* view = form->RacingLineWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->isVisible());
    EXPECT_EQ(view->windowTitle(), "走行ライン");
    // Resized, the picture keeps its proportions.
    view->resize(1000, 400);
    // The cast gives PictureRect; at a height of 400 a 1200:900 picture is at most 533.3 wide,
    // well under the 1000 width, so the height is what limits it.
    const QRectF picture = static_cast<RacingLineView*>(view)->PictureRect();
    EXPECT_NEAR(picture.width() / picture.height(), 1200.0 / 900.0, 1e-9);
    EXPECT_LE(picture.height(), 400.0);
    QTest::keyClick(view, Qt::Key_Escape);
    // Events are processed first so the close has run its course before the form is asked for the
    // window again.
    QCoreApplication::processEvents();
    EXPECT_EQ(form->RacingLineWindow(), nullptr);  // closed and gone
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowRacingLineTest, ADoubleClickShowsThatLap) {
    // The first click of the two presses the row, the second one doubles it.
    ClickRow(*form, 3);
    QTest::mouseDClick(form->lapTable->viewport(), Qt::LeftButton, {}, RowCentre(*form, 3));
    RacingLineView* view = form->RacingLineWindow();
    ASSERT_NE(view, nullptr);
    // The double click leaves only that lap, row 3, selected.
    EXPECT_EQ(SelectedLapRows(*form), std::make_pair(3, 3));
    // On the screen, whole.
    const QRect screen = view->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(view->geometry())) << screen.width() << "x" << screen.height();
    // Another double click shows its lap in the same window.
    ClickRow(*form, 1);
    QTest::mouseDClick(form->lapTable->viewport(), Qt::LeftButton, {}, RowCentre(*form, 1));
    EXPECT_EQ(form->RacingLineWindow(), view);
    // The window appears just once among the top-level widgets, so no second window was made.
    EXPECT_EQ(QApplication::topLevelWidgets().count(view), 1);
    // Counts the texts that start with lap 1's number and two spaces; exactly one means lap 1 is
    // captioned once in the picture now shown.
    int fastestCaptions = 0;
    for (const PictureElement& e : view->Shown().elements)
        if (const auto* text = std::get_if<PictureText>(&e.item))
            fastestCaptions += text->text.rfind("0001  ", 0) == 0;
    EXPECT_EQ(fastestCaptions, 1);
    view->close();
}

TEST_F(WindowRacingLineTest, ThePreviewSavesWhatItShows) {
    SelectRows(*form, 1, 2);
    form->showRacingLineAction->trigger();
    RacingLineView* view = form->RacingLineWindow();
    ASSERT_NE(view, nullptr);
    // The preview's menu holds the save action and nothing else.
    EXPECT_EQ(view->menu->actions(), QList<QAction*>{view->saveAction});
    EXPECT_EQ(view->saveAction->text(), "走行ライン画像を保存…");
    SelectRows(*form, 3, 3);  // the list moves on; the preview keeps its picture
    prompts.savePath = OutFolder() + "shown";
    view->saveAction->trigger();  // as Ctrl+S and the menu do
    // The preset names the laps shown, 1 and 2, not the row selected since.
    EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0001-0002.svg"});
    EXPECT_EQ(prompts.informations, std::vector<std::string>{"shown.svg を出力しました。"});
    // The command-line program draws laps 1 to 2 from the same folder under UTC and the C locale,
    // and its SVG must match the window's byte for byte.
    const ProgramRun run =
        RunProgram(LAPCSV_PATH, {"map", "--dir", AppDataTemp(), "--laps", "1-2", "-o", "lapcsv"},
                   OutFolder(), {"TZ=UTC", "LC_ALL=C"});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(OutFolder() + "shown.svg"), ReadBytes(OutFolder() + "lapcsv.svg"));
    // The save action's shortcut is the platform's standard Save key sequence.
    EXPECT_EQ(view->saveAction->shortcut(), QKeySequence(QKeySequence::Save));
    view->close();
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowRacingLineTest, SavesThePictureAsSvgOrPng) {
    // The type chosen in the dialog decides, and its extension is forced.
    const struct {
        // The name typed in the dialog; "line.txt" chosen as SVG is written as line.svg and
        // "lap.svg" chosen as PNG as lap.png, so the type's extension replaces any other.
        const char* entered;
        FileKind kind;
        const char* written;
        // The first bytes expected: the XML declaration for SVG or the PNG signature.
        const char* magic;
    } cases[] = {{"line", FileKind::Svg, "line.svg", "<?xml"},
                 {"line.txt", FileKind::Svg, "line.svg", "<?xml"},
                 {"shot.png", FileKind::Png, "shot.png", "\x89PNG"},
                 {"lap.svg", FileKind::Png, "lap.png", "\x89PNG"},
                 {"lap.png", FileKind::Svg, "lap.svg", "<?xml"}};
    SelectRows(*form, 2, 3);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        // The script is reset each pass, so its records hold this save alone.
        prompts = ScriptedPrompts();
        prompts.savePath = OutFolder() + c.entered;
        prompts.saveKind = c.kind;
        prompts.overwrite = true;  // the second case replaces the first one's file
        form->saveRacingLineAction->trigger();
        // A block of laps is named by both ends.
        EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0002-0003.svg"});
        EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{SaveType::Picture});
        EXPECT_EQ(prompts.informations,
                  std::vector<std::string>{std::string(c.written) + " を出力しました。"});
        const std::string bytes = ReadBytes(OutFolder() + c.written);
        EXPECT_EQ(bytes.substr(0, std::string(c.magic).size()), c.magic);
    }
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowRacingLineTest, SavesGpxAskingBeforeReplacing) {
    SelectRows(*form, 1, 1);
    WriteBytes(OutFolder() + "laps.gpx", "kept");
    prompts.savePath = OutFolder() + "laps";
    // The script answers "No" unless overwrite is set, so the file written above keeps "kept".
    form->saveGpxAction->trigger();  // "No" to the question
    EXPECT_EQ(prompts.warnings,
              std::vector<std::string>{"laps.gpx は既に存在します。\r上書きしますか?"});
    EXPECT_EQ(ReadBytes(OutFolder() + "laps.gpx"), "kept");
    prompts.overwrite = true;
    form->saveGpxAction->trigger();
    // The dialog was asked twice with lap 1's name, once for each save, while the file was written
    // only on the second.
    EXPECT_EQ(prompts.savePresets, (std::vector<std::string>{"Temp0001.gpx", "Temp0001.gpx"}));
    EXPECT_EQ(prompts.informations, std::vector<std::string>{"laps.gpx を出力しました。"});
    // xmllint checks that the GPX file is well-formed XML; with --noout it prints nothing when it
    // is.
    const ProgramRun lint =
        RunProgram("/usr/bin/xmllint", {"--noout", OutFolder() + "laps.gpx"}, OutFolder());
    EXPECT_EQ(lint.status, 0) << lint.err;
}

// The window's PNG and a reader of the SVG draw one picture: the same size
// and colours where the picture decides them.
TEST_F(WindowRacingLineTest, PngAgreesWithTheSvgAsRsvgDrawsIt) {
    // The test is skipped when which finds no rsvg-convert, judged by its exit status.
    if (RunProgram("/usr/bin/which", {"rsvg-convert"}, OutFolder()).status != 0)
        GTEST_SKIP() << "rsvg-convert is not installed";
    // One picture is drawn for the RowRange{0, 2} selection and used both ways: as SVG converted
    // by rsvg-convert, and as the window's own PNG.
    const Picture picture = RacingLineOfSelection(form->CurrentSession(), RowRange{0, 2});
    WriteBytes(OutFolder() + "line.svg", PictureSvg(picture));
    ASSERT_EQ(
        RunProgram("/usr/bin/rsvg-convert", {"-o", "svg.png", "line.svg"}, OutFolder()).status, 0);
    const QImage ours = QImage::fromData(QByteArray::fromStdString(PicturePng(picture)), "PNG");
    const QImage theirs(QString::fromStdString(OutFolder() + "svg.png"));
    ASSERT_EQ(ours.size(), QSize(1200, 900));
    ASSERT_EQ(theirs.size(), ours.size());
    const auto probes = ProbesOf(picture);
    // At least 12 probes are required, each a point whose colour the picture itself decides.
    ASSERT_GE(probes.size(), 12u);
    for (const PictureProbe& p : probes) {
        const auto at = [&](const QImage& image) {
            const QColor c = image.pixelColor(p.x, p.y);
            return Colour{static_cast<std::uint8_t>(c.red()), static_cast<std::uint8_t>(c.green()),
                          static_cast<std::uint8_t>(c.blue())};
        };
        // Both images are checked against the picture's own colour rather than against each other,
        // so each renderer must come within a distance of 8 of it.
        EXPECT_LE(ColourDistance(at(ours), p.colour), 8) << p.what << " at " << p.x << "," << p.y;
        EXPECT_LE(ColourDistance(at(theirs), p.colour), 8) << p.what << " at " << p.x << "," << p.y;
    }
}

TEST_F(WindowRacingLineTest, LapsThatCannotBeLoadedAreAnError) {
    // Lap 2's file is removed after the list was filled, so its row is still listed but cannot be
    // loaded; showing it gives one error naming lap 0002 and opens no window.
    std::filesystem::remove(AppDataTemp() + "Temp0002.dtb");
    SelectRows(*form, 2, 2);
    form->showRacingLineAction->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].text.toStdString(),
              "選択したラップを読み込めませんでした。何も出力していません: 0002.");
    EXPECT_EQ(form->RacingLineWindow(), nullptr);
}

}  // namespace
