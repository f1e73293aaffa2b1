// The window program: version 1.1.0 (Laprix2Quorbel) or 2.0.0
// (Laprix2QuorbelII), as L2Q_PROGRAM_VERSION names it.
#include <QApplication>
#include <QDir>
#include <QIcon>

#include "gui/qt/mainwindow.h"
#include "gui/qt/qttexts.h"
#include "text/extended.h"

int main(int argc, char** argv) {
    // Every lap value is computed at 64-bit precision, whatever the C
    // library started the thread with.
    UseExtendedPrecision();
    QApplication application(argc, argv);
    // The icon in every size it was drawn in, for the title bar and the task bar.
    QIcon icon;
    for (const QString& name : QDir(QStringLiteral(":/icons")).entryList())
        icon.addFile(QStringLiteral(":/icons/") + name);
    application.setWindowIcon(icon);
    QTranslator japanese;
    UseJapaneseQtTexts(japanese);
    MainWindow window(L2Q_PROGRAM_VERSION);
    window.show();
    return application.exec();
}
