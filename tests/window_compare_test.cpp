// The lap list's 「ラップ比較…」: the selected laps compared in the racing
// line's window, against the fastest or the lap chosen there, with the
// number of splits chosen there, saved as SVG, PNG or CSV.
#include <QApplication>
#include <QTest>
#include <algorithm>

#include "gui/qt/comparisonbar.h"
#include "gui/qt/racinglineview.h"
#include "tests/kit/programs.h"
#include "tests/kit/prompts.h"
#include "tests/windowkit.h"

namespace {

class WindowCompareTest : public WindowTest {
  protected:
    void TearDown() override {
        form.reset();
        WindowTest::TearDown();
    }
    void OpenWith(int laps, int samples) {
        WriteAppDataSession(laps, samples);
        form = Open(kVersion2);
        form->SetPrompts(&prompts);
    }
    // The texts of the picture shown.
    std::vector<std::string> Texts() {
        std::vector<std::string> texts;
        for (const PictureElement& e : form->RacingLineWindow()->Shown().elements)
            if (const auto* text = std::get_if<PictureText>(&e.item)) texts.push_back(text->text);
        return texts;
    }
    bool Shows(const std::string& text) {
        const auto texts = Texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }

    std::unique_ptr<MainWindow> form;
    ScriptedPrompts prompts;
};

TEST_F(WindowCompareTest, ComparesWithTheFastestThenTheChosenLapAndSavesWhatItShows) {
    OpenWith(4, 0);  // whole laps of the circuit
    SelectRows(*form, 1, 3);
    form->compareLapsAction->trigger();
    ASSERT_TRUE(errors.empty()) << errors.front().text.toStdString();
    RacingLineView* view = form->RacingLineWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->windowTitle(), "ラップ比較");
    EXPECT_EQ(view->saveAction->text(), "ラップ比較を保存…");
    auto* bar = dynamic_cast<ComparisonBar*>(view->Bar());
    ASSERT_NE(bar, nullptr);
    // The picture lies below the controls, in its proportions.
    EXPECT_GE(view->PictureRect().top(), bar->height() - 1e-9);
    EXPECT_NEAR(view->PictureRect().width() / view->PictureRect().height(), 1200.0 / 900, 1e-9);

    // The fastest of the three by the list's lap time is the reference.
    const auto& rows = form->CurrentSession().lapRows;
    std::size_t fastest = 0;
    for (std::size_t r = 1; r < 3; ++r)
        if (rows[r].cells[3] < rows[fastest].cells[3]) fastest = r;
    ASSERT_EQ(bar->referenceBox->count(), 3);
    EXPECT_EQ(bar->referenceBox->itemText(0), "0001");
    EXPECT_EQ(bar->referenceBox->currentText().toStdString(), rows[fastest].cells[0]);
    EXPECT_EQ(Texts()[1].rfind("基準 " + rows[fastest].cells[0] + "  " + rows[fastest].cells[3], 0),
              0u)
        << Texts()[1];
    EXPECT_TRUE(Shows("区間4"));
    EXPECT_FALSE(Shows("区間5"));

    // Another reference and six splits, chosen in the window.
    const int other = fastest == 0 ? 1 : 0;
    bar->referenceBox->setCurrentIndex(other);
    bar->splitsBox->setValue(6);
    EXPECT_EQ(Texts()[1].rfind("基準 " + rows[static_cast<std::size_t>(other)].cells[0] + "  ", 0),
              0u)
        << Texts()[1];
    EXPECT_TRUE(Shows("区間6"));
    bar->splitsBox->setValue(11);  // beyond the box's range
    EXPECT_EQ(bar->splitsBox->value(), 10);

    // Saved as the type chosen in the dialog, what the window shows.
    const struct {
        const char* entered;
        FileKind kind;
        const char* written;
        const char* start;
    } cases[] = {{"cmp", FileKind::Csv, "cmp.csv", "Dist,Spd0001,Delta0001,Spd0002"},
                 {"cmp.csv", FileKind::Svg, "cmp.svg", "<?xml"},
                 {"cmp.svg", FileKind::Png, "cmp.png", "\x89PNG"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        prompts = ScriptedPrompts();
        prompts.savePath = OutFolder() + c.entered;
        prompts.saveKind = c.kind;
        view->saveAction->trigger();
        EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0001-0003-compare.svg"});
        EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{SaveType::Comparison});
        EXPECT_EQ(prompts.informations,
                  std::vector<std::string>{std::string(c.written) + " を出力しました。"});
        const std::string bytes = ReadBytes(OutFolder() + c.written);
        EXPECT_EQ(bytes.substr(0, std::string(c.start).size()), c.start);
    }
    // The CSV holds the reference chosen: its delta is 0 on every row.
    const std::vector<std::string> csv = CsvRows(ReadBytes(OutFolder() + "cmp.csv"));
    ASSERT_GT(csv.size(), 100u);
    const std::size_t deltaColumn = 2 + 2 * static_cast<std::size_t>(other);
    for (std::size_t r = 1; r < csv.size(); ++r) {
        std::size_t at = 0;
        for (std::size_t k = 0; k < deltaColumn; ++k)
            at = csv[r].find(',', at) + 1;
        EXPECT_EQ(csv[r].substr(at, 5), "0.000") << csv[r];
    }
    // A file there is replaced only after a Yes.
    prompts = ScriptedPrompts();
    prompts.savePath = OutFolder() + "cmp";
    prompts.saveKind = FileKind::Svg;
    const std::string before = ReadBytes(OutFolder() + "cmp.svg");
    view->saveAction->trigger();
    EXPECT_EQ(prompts.warnings,
              std::vector<std::string>{"cmp.svg は既に存在します。\r上書きしますか?"});
    EXPECT_TRUE(prompts.informations.empty());
    EXPECT_EQ(ReadBytes(OutFolder() + "cmp.svg"), before);

    // The racing line takes the same window back, without the controls.
    form->showRacingLineAction->trigger();
    EXPECT_EQ(form->RacingLineWindow(), view);
    EXPECT_EQ(view->windowTitle(), "走行ライン");
    EXPECT_EQ(view->Bar(), nullptr);
    EXPECT_TRUE(Shows("走行ライン"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(WindowCompareTest, MoreThanTwentyLapsAreRefusedAndLapsLeftOutNamed) {
    OpenWith(21, 120);
    SelectRows(*form, 1, 21);
    form->compareLapsAction->trigger();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].text.contains("比較できるのは 20 周までです。選んだラップは 21 周です。"))
        << errors[0].text.toStdString();
    EXPECT_EQ(form->RacingLineWindow(), nullptr);

    // Laps of 120 samples lie on different parts of the circuit: those that
    // do not meet the reference's path are named, the rest compared.
    SelectRows(*form, 1, 3);
    form->compareLapsAction->trigger();
    EXPECT_EQ(errors.size(), 1u);
    ASSERT_NE(form->RacingLineWindow(), nullptr);
    ASSERT_EQ(prompts.informations.size(), 1u);
    EXPECT_EQ(prompts.informations[0].substr(0, prompts.informations[0].find('\r')),
              "比較から外したラップがあります。");
    EXPECT_NE(prompts.informations[0].find("基準ラップのコースに重ならないため"),
              std::string::npos);
}

}  // namespace
