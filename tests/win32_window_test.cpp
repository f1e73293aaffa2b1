// The native window without a screen user: created as the program creates
// it, its lap list filled by the posted message, and its commands run by
// the same handlers a click runs, with scripted answers.
#include <windows.h>
// windows.h first: the common controls' header needs its types.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "gui/win32/lapmenu.h"
#include "gui/win32/mainwindow.h"
#include "platform/system.h"
#include "platform/win32/wide.h"
#include "tests/kit/files.h"
#include "tests/kit/programs.h"
#include "tests/kit/prompts.h"
#include "text/extended.h"
#include "tools/samplesession.h"

namespace {

// Ctrl+S as the window receives it: S pressed while Ctrl is held.
void PressCtrlS(HWND window) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    keys[VK_CONTROL] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(window, WM_KEYDOWN, 'S', 0);
    keys[VK_CONTROL] = 0;
    ::SetKeyboardState(keys);
}

const std::string kLapcsv = LAPCSV_PATH;

// The text of a control or of one cell of the lap list.
std::string TextOf(HWND control) {
    wchar_t text[512] = {};
    ::GetWindowTextW(control, text, 512);
    return platform::win32::Utf8(text);
}

std::string Cell(HWND list, int row, int col) {
    wchar_t text[256] = {};
    ListView_GetItemText(list, row, col, text, 256);
    return platform::win32::Utf8(text);
}

std::string Heading(HWND list, int col) {
    wchar_t text[256] = {};
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT;
    column.pszText = text;
    column.cchTextMax = 256;
    ListView_GetColumn(list, col, &column);
    return platform::win32::Utf8(text);
}

// Version 2.0.0, with a data folder of this test process beside the real
// one: the tests run in parallel, in one Wine prefix.
std::string TestDataFolder() {
    std::string laprix = platform::DataFolderByAppData();
    laprix.resize(laprix.size() - std::string("temp\\").size());
    return laprix + "window-test-" + std::to_string(::GetCurrentProcessId()) + "\\";
}
const ProgramVersion kTestVersion{kVersion2.version, TestDataFolder};

// Generated laps in the data folder while the test runs.
class Win32WindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        folder = TestDataFolder();
        std::filesystem::remove_all(PathOf(folder));
        SessionOptions options;
        options.laps = 5;
        options.samplesPerLap = 120;
        WriteSession(folder, options);
    }
    void TearDown() override { std::filesystem::remove_all(PathOf(folder)); }

    // The window as the program makes it, with its errors recorded.
    std::unique_ptr<MainWindow> Open() {
        auto window = std::make_unique<MainWindow>(::GetModuleHandleW(nullptr), kTestVersion);
        if (window->Window() == nullptr)
            throw std::runtime_error("no window (system error " + std::to_string(::GetLastError()) +
                                     "): is there a display?");
        window->SetPrompts(&prompts);
        window->SetErrorDisplay([this](const std::string& caption, const std::string& text) {
            errors.push_back(caption + ": " + text);
        });
        return window;
    }

    // Delivers what the window posted itself, as the message loop would:
    // how many messages 1025 came.
    static int DeliverPosted(const MainWindow& window) {
        int fills = 0;
        MSG message{};
        for (int n = 0; n < 10'000 && ::PeekMessageW(&message, window.Window(), 0, 0, PM_REMOVE);
             ++n) {
            fills += message.message == kFillLapListMessage;
            ::DispatchMessageW(&message);
        }
        return fills;
    }

    std::string folder;
    ScratchDir out;
    ScriptedPrompts prompts;
    std::vector<std::string> errors;
};

TEST_F(Win32WindowTest, ShowsTheControlsAsDrawn) {
    const auto window = Open();
    HWND w = window->Window();
    EXPECT_EQ(TextOf(w), "Laprix to CSV for Quorbel Ver2.0.0");
    RECT outer{};
    ::GetWindowRect(w, &outer);
    const int dpi = ::GetDeviceCaps(::GetDC(nullptr), LOGPIXELSY);
    EXPECT_EQ(outer.right - outer.left, ::MulDiv(891, dpi, 96));
    EXPECT_EQ(outer.bottom - outer.top, ::MulDiv(303, dpi, 96));

    const char* headings[] = {"データ番号", "日付", "時刻", "タイム", "最高速 km/h", "キョリ km"};
    const int widths[] = {77, 101, 82, 78, 94, 77};
    for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(Heading(window->lapList, col), headings[col]);
        EXPECT_EQ(ListView_GetColumnWidth(window->lapList, col), ::MulDiv(widths[col], dpi, 96));
    }
    EXPECT_TRUE(ListView_GetExtendedListViewStyle(window->lapList) & LVS_EX_FULLROWSELECT);
    const struct {
        HWND control;
        const char* text;
        bool visible;
    } controls[] = {
        {window->labels[0], "\"Quorbel\"用のCSVファイルを出力します。", true},
        {window->labels[1], "ラップ、あるいは連続する複数のラップを", true},
        {window->labels[2], "選択し「出力」ボタンをクリックして下さい。", true},
        {window->labels[3], "※Laprix解析ソフトを実行し、出力したい", true},
        {window->labels[4], "\u3000 データを表示している状態で起動してください。", true},
        {window->exportButton, "出力", true},
        {window->rawLogButton, "..", false},
        {window->pickedFilesButton, "Button1", false},
    };
    window->Show(SW_SHOWNORMAL);
    DeliverPosted(*window);
    for (const auto& c : controls) {
        EXPECT_EQ(TextOf(c.control), c.text);
        EXPECT_EQ(::IsWindowVisible(c.control) != FALSE, c.visible) << c.text;
    }
    EXPECT_EQ(TextOf(window->folderHint), "ラップファイルの場所: " + folder);
    // The tab order: the list, then the button; the hidden ones are skipped.
    EXPECT_EQ(::GetNextDlgTabItem(w, window->lapList, FALSE), window->exportButton);
    EXPECT_EQ(::GetNextDlgTabItem(w, window->exportButton, FALSE), window->lapList);
}

TEST_F(Win32WindowTest, ListsTheLapsFromThePostedMessageWithTheFirstSelected) {
    const auto window = Open();
    // One empty row until the message comes; the hint never says that no
    // lap was found before the walk has ended.
    EXPECT_EQ(ListView_GetItemCount(window->lapList), 1);
    EXPECT_EQ(TextOf(window->folderHint),
              "ラップファイルの場所: " + folder + "\r\nラップを読み込んでいます…");
    EXPECT_EQ(DeliverPosted(*window), 1);
    ASSERT_EQ(ListView_GetItemCount(window->lapList), 5);
    EXPECT_EQ(Cell(window->lapList, 0, 0), "0001");
    EXPECT_EQ(Cell(window->lapList, 4, 0), "0005");
    EXPECT_EQ(Cell(window->lapList, 0, 1), window->CurrentSession().lapRows[0].cells[1]);
    const auto rows = window->SelectedRows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first, 0u);
    EXPECT_EQ(rows->last, 0u);
}

TEST_F(Win32WindowTest, SelectionIsOneBlock) {
    const auto window = Open();
    DeliverPosted(*window);
    // Rows 2 and 4 picked apart: the block from the first to the last.
    ListView_SetItemState(window->lapList, -1, 0, LVIS_SELECTED);
    ListView_SetItemState(window->lapList, 1, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(window->lapList, 3, LVIS_SELECTED, LVIS_SELECTED);
    DeliverPosted(*window);
    EXPECT_EQ(ListView_GetSelectedCount(window->lapList), 3u);
    const auto rows = window->SelectedRows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first, 1u);
    EXPECT_EQ(rows->last, 3u);
}

TEST_F(Win32WindowTest, ExportButtonWritesTheSameBytesAsLapcsv) {
    const auto window = Open();
    DeliverPosted(*window);
    ListView_SetItemState(window->lapList, -1, 0, LVIS_SELECTED);
    for (const int row : {1, 2, 3})
        ListView_SetItemState(window->lapList, row, LVIS_SELECTED, LVIS_SELECTED);
    prompts.savePath = out / "laps";
    // The click, as the button sends it.
    ::SendMessageW(window->exportButton, BM_CLICK, 0, 0);
    EXPECT_TRUE(errors.empty()) << errors.front();
    ASSERT_EQ(prompts.informations, std::vector<std::string>{"laps.csv を出力しました。"});
    EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{SaveType::Csv});
    const ProgramRun run = RunProgram(
        kLapcsv, {"overlay", "--dir", folder, "--laps", "2-4", "-o", out / "lapcsv"}, out.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(out / "laps.csv"), ReadBytes(out / "lapcsv.csv"));
    EXPECT_EQ(ExtendedPrecisionBits(), 64);
}

TEST_F(Win32WindowTest, ErrorsAreShownWithTheProgramsNameAndThePath) {
    const auto window = Open();
    DeliverPosted(*window);
    prompts.savePath = out / "nofolder/laps";
    ::SendMessageW(window->exportButton, BM_CLICK, 0, 0);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0],
              "unit_tests: ファイル名の指定が間違っています.\n" + out / "nofolder/laps.csv");
    EXPECT_TRUE(prompts.informations.empty());
}

TEST_F(Win32WindowTest, WithoutLapsTheHintSaysSo) {
    std::filesystem::remove_all(PathOf(folder));
    const auto window = Open();
    EXPECT_EQ(DeliverPosted(*window), 0);
    EXPECT_EQ(ListView_GetItemCount(window->lapList), 1);
    EXPECT_EQ(TextOf(window->folderHint),
              "ラップファイルの場所: " + folder + "\r\nこのフォルダはありません。");
    ::SendMessageW(window->exportButton, BM_CLICK, 0, 0);  // nothing to export
    EXPECT_TRUE(prompts.savePresets.empty());
    EXPECT_TRUE(errors.empty());
}

TEST_F(Win32WindowTest, HiddenButtonsStartTheirCommandsWithTheirDialogs) {
    const auto window = Open();
    DeliverPosted(*window);
    // The raw log: the open dialog in the data folder, the save dialog with
    // the lap file's name.
    prompts.openPaths = {folder + "Temp0002.dtb"};
    prompts.savePath = out / "raw";
    ::SendMessageW(window->rawLogButton, BM_CLICK, 0, 0);
    EXPECT_EQ(prompts.openFolders, std::vector<std::string>{folder});
    EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0002.csv"});
    EXPECT_EQ(ReadBytes(out / "raw.csv").substr(0, 2), "\x93\xFA");  // 日 in code page 932
    // Picked files, until the open dialog is cancelled.
    prompts = ScriptedPrompts();
    prompts.openPaths = {folder + "Temp0003.dtb", folder + "Temp0001.dtb"};
    prompts.savePath = out / "picked";
    ::SendMessageW(window->pickedFilesButton, BM_CLICK, 0, 0);
    EXPECT_EQ(prompts.openDialogs, 3);
    EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0003.csv"});
    EXPECT_EQ(ReadBytes(out / "picked.csv").substr(0, 28), "Time,LapTm,X,Y,Spd,XG,YG\r\n0.");
    EXPECT_TRUE(errors.empty());
}

TEST_F(Win32WindowTest, TextsAreInAJapaneseGothicFaceOf15Pixels) {
    const auto window = Open();
    const std::vector<std::string> faces = {"ＭＳ Ｐゴシック", "MS PGothic", "IPAPGothic",
                                            "Noto Sans CJK JP", "MS Shell Dlg"};
    const int dpi = ::GetDeviceCaps(::GetDC(nullptr), LOGPIXELSY);
    for (HWND control : {window->lapList, window->labels[0], window->exportButton}) {
        const auto font = reinterpret_cast<HFONT>(::SendMessageW(control, WM_GETFONT, 0, 0));
        LOGFONTW shape{};
        ASSERT_NE(::GetObjectW(font, sizeof shape, &shape), 0);
        EXPECT_NE(std::find(faces.begin(), faces.end(), platform::win32::Utf8(shape.lfFaceName)),
                  faces.end());
        EXPECT_EQ(shape.lfHeight, -::MulDiv(15, dpi, 96));
    }
}

// The list's menu as the system shows it: its item texts, and where.
struct MenuRecord {
    std::vector<std::string> texts;
    POINT at{};
    UINT choose = 0;  // the item the user picks; 0: the menu is closed
    int shown = 0;
};

void RecordMenus(MainWindow& window, MenuRecord& record) {
    window.SetMenuDisplay([&record](HMENU menu, POINT at) -> UINT {
        ++record.shown;
        record.texts.clear();
        for (int i = 0; i < ::GetMenuItemCount(menu); ++i) {
            wchar_t text[128] = {};
            ::GetMenuStringW(menu, static_cast<UINT>(i), text, 128, MF_BYPOSITION);
            record.texts.push_back(platform::win32::Utf8(text));
        }
        record.at = at;
        return record.choose;
    });
}

// The menu key, Shift+F10 or a right click on the list, as the list passes
// them on to the window.
void OpenLapMenu(const MainWindow& window, LPARAM at = -1) {
    ::SendMessageW(window.Window(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(window.lapList), at);
}

void SelectOnly(HWND list, int first, int last) {
    ListView_SetItemState(list, -1, 0, LVIS_SELECTED);
    for (int row = first; row <= last; ++row)
        ListView_SetItemState(list, row, LVIS_SELECTED, LVIS_SELECTED);
    ListView_SetItemState(list, first, LVIS_FOCUSED, LVIS_FOCUSED);
}

// A double click in the middle of a row of the list.
void DoubleClickRow(HWND list, int row) {
    RECT r{};
    ListView_GetItemRect(list, row, &r, LVIR_BOUNDS);
    const LPARAM at = MAKELPARAM(r.left + 20, (r.top + r.bottom) / 2);
    ::SendMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    ::SendMessageW(list, WM_LBUTTONUP, 0, at);
}

// A key pressed in the list with the modifiers held, as the keyboard sends it.
void PressKey(HWND list, WPARAM key, std::initializer_list<int> held = {}) {
    BYTE keys[256] = {};
    ::GetKeyboardState(keys);
    for (int k : held)
        keys[k] = 0x80;
    ::SetKeyboardState(keys);
    ::SendMessageW(list, WM_KEYDOWN, key, 1);
    ::SendMessageW(list, WM_KEYUP, key, 0xC0000001);
    for (int k : held)
        keys[k] = 0;
    ::SetKeyboardState(keys);
}

// The same keys give the same block as in the Qt window's list.
TEST_F(Win32WindowTest, HomeEndAndCtrlAMoveAndSelectAsTheQtList) {
    const auto window = Open();
    window->Show(SW_SHOWNORMAL);
    DeliverPosted(*window);
    const struct {
        WPARAM key;
        std::initializer_list<int> held;
        std::size_t first, last;  // rows from 0
    } steps[] = {
        {VK_END, {VK_SHIFT}, 1, 4}, {VK_HOME, {}, 0, 0},         {VK_END, {VK_SHIFT}, 0, 4},
        {VK_UP, {}, 3, 3},          {VK_HOME, {VK_SHIFT}, 0, 3}, {VK_END, {}, 4, 4},
        {'A', {VK_CONTROL}, 0, 4},
    };
    ::SetFocus(window->lapList);
    SelectOnly(window->lapList, 1, 1);
    ListView_SetSelectionMark(window->lapList, 1);
    for (const auto& s : steps) {
        SCOPED_TRACE(std::to_string(s.key));
        PressKey(window->lapList, s.key, s.held);
        DeliverPosted(*window);
        const auto rows = window->SelectedRows();
        ASSERT_TRUE(rows.has_value());
        EXPECT_EQ(rows->first, s.first);
        EXPECT_EQ(rows->last, s.last);
        EXPECT_EQ(ListView_GetSelectedCount(window->lapList), s.last - s.first + 1);
    }
}

TEST_F(Win32WindowTest, TheLapMenuHasTheQtWindowsItemsAtTheFocusedRow) {
    const auto window = Open();
    MenuRecord menu;
    RecordMenus(*window, menu);
    OpenLapMenu(*window);  // no laps listed yet: no menu
    EXPECT_EQ(menu.shown, 0);
    window->Show(SW_SHOWNORMAL);
    DeliverPosted(*window);
    SelectOnly(window->lapList, 2, 2);
    OpenLapMenu(*window);
    ASSERT_EQ(menu.shown, 1);
    EXPECT_EQ(menu.texts, (std::vector<std::string>{"走行ラインを表示", "走行ライン画像を保存…",
                                                    "GPXで保存…", "ラップ比較…"}));
    // From the keyboard, below the focused row, inside the list.
    RECT row{}, list{};
    ListView_GetItemRect(window->lapList, 2, &row, LVIR_BOUNDS);
    ::MapWindowPoints(window->lapList, nullptr, reinterpret_cast<POINT*>(&row), 2);
    ::GetWindowRect(window->lapList, &list);
    EXPECT_EQ(menu.at.y, row.bottom);
    EXPECT_TRUE(::PtInRect(&list, menu.at));
    // From the mouse, where it was clicked.
    OpenLapMenu(*window, MAKELPARAM(row.left + 30, row.top + 3));
    EXPECT_EQ(menu.at.x, row.left + 30);
    EXPECT_EQ(menu.at.y, row.top + 3);
    EXPECT_TRUE(errors.empty());
}

TEST_F(Win32WindowTest, ShowsOnePreviewOfTheSelectedLapsClosedWithEscape) {
    const auto window = Open();
    window->Show(SW_SHOWNORMAL);
    DeliverPosted(*window);
    MenuRecord menu;
    menu.choose = kShowRacingLineItem;
    RecordMenus(*window, menu);
    SelectOnly(window->lapList, 1, 3);
    OpenLapMenu(*window);
    ASSERT_NE(window->Preview(), nullptr);
    HWND preview = window->Preview()->Window();
    ASSERT_NE(preview, nullptr);
    EXPECT_TRUE(::IsWindowVisible(preview));
    EXPECT_EQ(TextOf(preview), "走行ライン");
    EXPECT_EQ(::GetWindow(preview, GW_OWNER), window->Window());
    // On the screen, whole.
    RECT placed{}, screen{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    ::GetWindowRect(preview, &placed);
    EXPECT_GE(placed.left, screen.left);
    EXPECT_GE(placed.top, screen.top);
    EXPECT_LE(placed.right, screen.right);
    EXPECT_LE(placed.bottom, screen.bottom);
    std::size_t captions = 0;
    for (const PictureElement& e : window->Preview()->Shown().elements)
        if (const auto* text = std::get_if<PictureText>(&e.item))
            captions += text->text.find(" km/h") != std::string::npos;
    EXPECT_EQ(captions, 3u);
    // Resized, the picture keeps its proportions.
    ::MoveWindow(preview, 10, 10, 1000, 400, TRUE);
    const RECT picture = window->Preview()->PictureRect();
    const double w = picture.right - picture.left, h = picture.bottom - picture.top;
    EXPECT_NEAR(w / h, 1200.0 / 900.0, 0.01);
    RECT client{};
    ::GetClientRect(preview, &client);
    EXPECT_LE(h, client.bottom);
    // A double click on a row shows that lap in the same window.
    DoubleClickRow(window->lapList, 4);
    EXPECT_EQ(window->Preview()->Window(), preview);
    const auto rows = window->SelectedRows();
    ASSERT_TRUE(rows.has_value());
    EXPECT_EQ(rows->first, 4u);
    EXPECT_EQ(rows->last, 4u);
    captions = 0;
    for (const PictureElement& e : window->Preview()->Shown().elements)
        if (const auto* text = std::get_if<PictureText>(&e.item))
            captions += text->text.find("0005  ") == 0;
    EXPECT_EQ(captions, 1u);
    ::SendMessageW(preview, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_FALSE(::IsWindow(preview));
    EXPECT_EQ(window->Preview()->Window(), nullptr);
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(ExtendedPrecisionBits(), 64);
}

TEST_F(Win32WindowTest, SavesSvgAndGpxWithTheBytesOfLapcsvAndPngByGdiPlus) {
    const auto window = Open();
    DeliverPosted(*window);
    SelectOnly(window->lapList, 1, 2);
    MenuRecord menu;
    RecordMenus(*window, menu);
    // The type chosen in the dialog decides what is written, and its
    // extension is forced; a block of laps is named by both ends.
    const struct {
        UINT item;
        const char* entered;
        FileKind kind;
        const char* written;
        SaveType type;
        const char* preset;
    } cases[] = {
        {kSaveRacingLineItem, "line", FileKind::Svg, "line.svg", SaveType::Picture,
         "Temp0002-0003.svg"},
        {kSaveRacingLineItem, "shot.svg", FileKind::Png, "shot.png", SaveType::Picture,
         "Temp0002-0003.svg"},
        {kSaveGpxItem, "laps.txt", FileKind::Gpx, "laps.gpx", SaveType::Gpx, "Temp0002-0003.gpx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entered);
        prompts = ScriptedPrompts();
        prompts.savePath = out / c.entered;
        prompts.saveKind = c.kind;
        menu.choose = c.item;
        OpenLapMenu(*window);
        EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{c.type});
        EXPECT_EQ(prompts.savePresets, std::vector<std::string>{c.preset});
        EXPECT_EQ(prompts.informations,
                  std::vector<std::string>{std::string(c.written) + " を出力しました。"});
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    for (const char* command : {"map", "gpx"}) {
        const ProgramRun run = RunProgram(
            kLapcsv, {command, "--dir", folder, "--laps", "2-3", "-o", out / "lapcsv"}, out.Path());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(ReadBytes(out / "line.svg"), ReadBytes(out / "lapcsv.svg"));
    EXPECT_EQ(ReadBytes(out / "laps.gpx"), ReadBytes(out / "lapcsv.gpx"));
    // A PNG of the picture's size: the width and height of its header.
    const std::string png = ReadBytes(out / "shot.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xb0\0\0\x03\x84", 8));  // 1200 x 900
    EXPECT_EQ(ExtendedPrecisionBits(), 64);
}

TEST_F(Win32WindowTest, ThePreviewSavesWhatItShows) {
    const auto window = Open();
    DeliverPosted(*window);
    SelectOnly(window->lapList, 0, 1);
    MenuRecord menu;
    menu.choose = kShowRacingLineItem;
    RecordMenus(*window, menu);
    OpenLapMenu(*window);
    ASSERT_NE(window->Preview(), nullptr);
    HWND preview = window->Preview()->Window();
    // Ctrl+S in the preview, after the list's selection has moved on.
    SelectOnly(window->lapList, 4, 4);
    prompts.savePath = out / "shown.svg";
    PressCtrlS(preview);
    EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{SaveType::Picture});
    EXPECT_EQ(prompts.informations, std::vector<std::string>{"shown.svg を出力しました。"});
    const ProgramRun run = RunProgram(
        kLapcsv, {"map", "--dir", folder, "--laps", "1-2", "-o", out / "lapcsv"}, out.Path());
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadBytes(out / "shown.svg"), ReadBytes(out / "lapcsv.svg"));
    EXPECT_TRUE(errors.empty());
}

TEST_F(Win32WindowTest, MenuErrorsAreShownAndWriteNothing) {
    const auto window = Open();
    DeliverPosted(*window);
    MenuRecord menu;
    RecordMenus(*window, menu);
    // A folder nothing can be written in.
    SelectOnly(window->lapList, 0, 0);
    prompts.savePath = "Z:\\proc\\line";
    menu.choose = kSaveRacingLineItem;
    OpenLapMenu(*window);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("line.svg"), std::string::npos) << errors[0];
    EXPECT_TRUE(prompts.informations.empty());
    // Laps that cannot be loaded any more.
    errors.clear();
    std::filesystem::remove(PathOf(folder + "Temp0002.dtb"));
    SelectOnly(window->lapList, 1, 1);
    for (const UINT item : {kShowRacingLineItem, kSaveRacingLineItem, kSaveGpxItem}) {
        prompts = ScriptedPrompts();
        prompts.savePath = out / "x";
        menu.choose = item;
        OpenLapMenu(*window);
    }
    EXPECT_EQ(
        errors,
        std::vector<std::string>(
            3, "unit_tests: 選択したラップを読み込めませんでした。何も出力していません: 0002."));
    EXPECT_EQ(window->Preview(), nullptr);
    EXPECT_TRUE(FolderEntries(out.Path()).empty());
}

// Picks item `index` of a drop-down list as the user does: the selection,
// then the notification its owner gets.
void Choose(HWND box, int index) {
    ::SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    ::SendMessageW(::GetParent(box), WM_COMMAND, MAKEWPARAM(::GetDlgCtrlID(box), CBN_SELCHANGE),
                   reinterpret_cast<LPARAM>(box));
}

std::string ReferenceText(const Picture& picture) {
    for (const PictureElement& e : picture.elements)
        if (const auto* text = std::get_if<PictureText>(&e.item))
            if (text->text.rfind("基準 ", 0) == 0) return text->text;
    return "";
}

TEST_F(Win32WindowTest, ComparesTheSelectedLapsInThePreviewAndSavesWhatItShows) {
    // Whole laps of the circuit.
    std::filesystem::remove_all(PathOf(folder));
    SessionOptions options;
    options.laps = 4;
    options.sampleHz = 5;
    WriteSession(folder, options);
    const auto window = Open();
    window->Show(SW_SHOWNORMAL);
    DeliverPosted(*window);
    MenuRecord menu;
    menu.choose = kCompareLapsItem;
    RecordMenus(*window, menu);
    SelectOnly(window->lapList, 0, 2);
    OpenLapMenu(*window);
    ASSERT_TRUE(errors.empty()) << errors.front();
    ASSERT_NE(window->Preview(), nullptr);
    HWND preview = window->Preview()->Window();
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(TextOf(preview), "ラップ比較");
    ASSERT_TRUE(window->Preview()->Comparing());
    HWND reference = window->Preview()->ReferenceBox();
    HWND splits = window->Preview()->SplitsBox();
    EXPECT_EQ(::SendMessageW(reference, CB_GETCOUNT, 0, 0), 3);
    EXPECT_EQ(::SendMessageW(splits, CB_GETCOUNT, 0, 0), 10);
    EXPECT_EQ(::SendMessageW(splits, CB_GETCURSEL, 0, 0), 3);  // four splits
    // The fastest of the three by the list's lap time is the reference.
    const auto& rows = window->CurrentSession().lapRows;
    std::size_t fastest = 0;
    for (std::size_t r = 1; r < 3; ++r)
        if (rows[r].cells[3] < rows[fastest].cells[3]) fastest = r;
    EXPECT_EQ(TextOf(reference), rows[fastest].cells[0]);
    EXPECT_EQ(ReferenceText(window->Preview()->Shown()).rfind("基準 " + rows[fastest].cells[0], 0),
              0u);
    // The picture lies below the controls.
    RECT box{};
    ::GetWindowRect(reference, &box);
    ::MapWindowPoints(nullptr, preview, reinterpret_cast<POINT*>(&box), 2);
    EXPECT_GE(window->Preview()->PictureRect().top, box.bottom);

    // Another reference and seven splits, chosen in the preview.
    const int other = fastest == 0 ? 1 : 0;
    Choose(reference, other);
    Choose(splits, 6);
    EXPECT_EQ(ReferenceText(window->Preview()->Shown())
                  .rfind("基準 " + rows[static_cast<std::size_t>(other)].cells[0], 0),
              0u);
    int sevenths = 0;
    for (const PictureElement& e : window->Preview()->Shown().elements)
        if (const auto* text = std::get_if<PictureText>(&e.item)) sevenths += text->text == "区間7";
    EXPECT_EQ(sevenths, 2);  // in the speed panel and the table

    // Ctrl+S saves what is shown, as the type chosen: the CSV that lapcsv
    // writes for the same choice, then the picture.
    const auto save = [&](const char* entered, FileKind kind) {
        prompts = ScriptedPrompts();
        prompts.savePath = out / entered;
        prompts.saveKind = kind;
        PressCtrlS(preview);
        EXPECT_EQ(prompts.saveTypes, std::vector<SaveType>{SaveType::Comparison});
        EXPECT_EQ(prompts.savePresets, std::vector<std::string>{"Temp0001-0003-compare.svg"});
    };
    save("cmp", FileKind::Csv);
    EXPECT_EQ(prompts.informations, std::vector<std::string>{"cmp.csv を出力しました。"});
    save("cmp.csv", FileKind::Svg);
    EXPECT_EQ(prompts.informations, std::vector<std::string>{"cmp.svg を出力しました。"});
    save("cmp", FileKind::Png);
    const std::string png = ReadBytes(out / "cmp.png");
    ASSERT_GT(png.size(), 24u);
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\x04\xb0\0\0\x03\x84", 8));  // 1200 x 900
    const std::string no = rows[static_cast<std::size_t>(other)].cells[0];
    for (const char* file : {"lapcsv.csv", "lapcsv.svg"}) {
        const ProgramRun run = RunProgram(kLapcsv,
                                          {"compare", "--dir", folder, "--laps", "1-3", "--ref", no,
                                           "--splits", "7", "-o", out / file},
                                          out.Path());
        ASSERT_EQ(run.status, 0) << run.err;
    }
    EXPECT_EQ(ReadBytes(out / "cmp.csv"), ReadBytes(out / "lapcsv.csv"));
    EXPECT_EQ(ReadBytes(out / "cmp.svg"), ReadBytes(out / "lapcsv.svg"));

    // The racing line takes the same window back, without the controls.
    menu.choose = kShowRacingLineItem;
    OpenLapMenu(*window);
    EXPECT_EQ(window->Preview()->Window(), preview);
    EXPECT_EQ(TextOf(preview), "走行ライン");
    EXPECT_FALSE(window->Preview()->Comparing());
    EXPECT_FALSE(::IsWindow(reference));

    // More than twenty laps are refused.
    std::filesystem::remove_all(PathOf(folder));
    options.laps = 21;
    options.samplesPerLap = 2;
    WriteSession(folder, options);
    const auto many = Open();
    DeliverPosted(*many);
    RecordMenus(*many, menu);
    menu.choose = kCompareLapsItem;
    SelectOnly(many->lapList, 0, 20);
    OpenLapMenu(*many);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("比較できるのは 20 周までです。選んだラップは 21 周です。"),
              std::string::npos)
        << errors[0];
    EXPECT_EQ(many->Preview(), nullptr);
    EXPECT_EQ(ExtendedPrecisionBits(), 64);
}

}  // namespace
