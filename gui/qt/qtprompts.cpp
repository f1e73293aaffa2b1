#include "gui/qt/qtprompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The filters match in either letter case, as lap and CSV names do; the
// dialog shows only their descriptions.
const QString kLapFileFilter = QStringLiteral("dtbファイル (*.[dD][tT][bB])");
const QString kCsvFileFilter = QStringLiteral("CSVファイル (*.[cC][sS][vV])");
// The picture's and GPX's first pattern is a plain extension: the dialog
// puts it on the name when the user changes the type.
const QString kSvgFileFilter = QStringLiteral("SVG画像 (*.svg *.[sS][vV][gG])");
const QString kPngFileFilter = QStringLiteral("PNG画像 (*.png *.[pP][nN][gG])");
const QString kGpxFileFilter = QStringLiteral("GPXファイル (*.gpx *.[gG][pP][xX])");
// The comparison's CSV among its picture types, likewise.
const QString kComparisonCsvFilter = QStringLiteral("CSVファイル (*.csv *.[cC][sS][vV])");

QStringList FiltersOf(SaveType type) {
    switch (type) {
        case SaveType::Picture:
            return {kSvgFileFilter, kPngFileFilter};
        case SaveType::Gpx:
            return {kGpxFileFilter};
        case SaveType::Comparison:
            return {kSvgFileFilter, kPngFileFilter, kComparisonCsvFilter};
        case SaveType::Csv:
            break;
    }
    return {kCsvFileFilter};
}

// Qt's own dialog behaves the same on every desktop and headless.
void SetUpFileDialog(QFileDialog& dialog, const QString& filter) {
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setOption(QFileDialog::HideNameFilterDetails);
    dialog.setNameFilter(filter);
    dialog.setSizeGripEnabled(true);
    // Wide enough for names, sizes and dates without cutting them.
    dialog.resize(820, 520);
}

std::optional<std::string> Run(QFileDialog& dialog) {
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty()) return std::nullopt;
    return files.front().toStdString();
}

// Whether `filter` is the type chosen in the dialog's list, which gives it
// without its patterns when their details are hidden.
bool Chosen(const QFileDialog& dialog, const QString& filter) {
    const QString chosen = dialog.selectedNameFilter();
    return chosen == filter || chosen == filter.section(QStringLiteral(" ("), 0, 0);
}

}  // namespace

void SetUpOpenDialog(QFileDialog& dialog, const QString& initialFolder) {
    SetUpFileDialog(dialog, kLapFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setDirectory(initialFolder);
}

void SetUpSaveDialog(QFileDialog& dialog) {
    SetUpFileDialog(dialog, kCsvFileFilter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
}

QString ShownLines(const std::string& text) {
    QString lines = QString::fromStdString(text);
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(u'\r', u'\n');
    return lines;
}

void QtPrompts::SetOpenFolder(const std::string& folder) {
    // An empty folder is the current one, as for the lap files themselves.
    open_.setDirectory(folder.empty() ? QDir::currentPath() : QString::fromStdString(folder));
}

std::optional<std::string> QtPrompts::AskOpenPath() {
    return Run(open_);
}

std::optional<SaveAnswer> QtPrompts::AskSavePath(const std::string& fileName, SaveType type) {
    save_.setNameFilters(FiltersOf(type));
    if (fileName.empty()) {
        // selectFile ignores an empty name, and the name of the last save
        // must not be offered again.
        if (auto* edit = save_.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))) edit->clear();
    } else {
        save_.selectFile(QString::fromStdString(fileName));
    }
    auto path = Run(save_);
    if (!path) return std::nullopt;
    switch (type) {
        case SaveType::Picture:
            return SaveAnswer{*path, Chosen(save_, kPngFileFilter) ? FileKind::Png : FileKind::Svg};
        case SaveType::Gpx:
            return SaveAnswer{*path, FileKind::Gpx};
        case SaveType::Comparison:
            return SaveAnswer{*path, Chosen(save_, kPngFileFilter)         ? FileKind::Png
                                     : Chosen(save_, kComparisonCsvFilter) ? FileKind::Csv
                                                                           : FileKind::Svg};
        case SaveType::Csv:
            break;
    }
    return SaveAnswer{*path, FileKind::Csv};
}

bool QtPrompts::AskYesNoWarning(const std::string& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("警告"), ShownLines(text),
                    QMessageBox::NoButton, boxParent_);
    box.setTextFormat(Qt::PlainText);
    QPushButton* yes = box.addButton(QStringLiteral("はい(&Y)"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("いいえ(&N)"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);  // closing the box answers No
    box.exec();
    return box.clickedButton() == yes;
}

void QtPrompts::ShowInformation(const std::string& text) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("情報"), ShownLines(text),
                    QMessageBox::NoButton, boxParent_);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole));
    box.exec();
}
