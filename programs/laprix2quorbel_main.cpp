// The window program: version 1.1.0 (Laprix2Quorbel) or 2.0.0
// (Laprix2QuorbelII), as L2Q_PROGRAM_VERSION names it.
#include <QApplication>

#include "gui/qt/mainwindow.h"
#include "gui/qt/qttexts.h"
#include "text/extended.h"

int main(int argc, char** argv) {
    // Every lap value is computed at 64-bit precision, whatever the C
    // library started the thread with.
    UseExtendedPrecision();
    QApplication application(argc, argv);
    QTranslator japanese;
    UseJapaneseQtTexts(japanese);
    MainWindow window(L2Q_PROGRAM_VERSION);
    window.show();
    return application.exec();
}
