// The native window program: version 1.1.0 (Laprix2Quorbel) or 2.0.0
// (Laprix2QuorbelII), as L2Q_PROGRAM_VERSION names it.
#include <windows.h>

#include "gui/errortext.h"
#include "gui/win32/mainwindow.h"
#include "platform/system.h"
#include "platform/win32/wide.h"
#include "text/error.h"
#include "text/extended.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Every lap value is computed at 64-bit precision, whatever the thread
    // was started with.
    UseExtendedPrecision();
    try {
        MainWindow window(instance, L2Q_PROGRAM_VERSION);
        window.Show(showCommand);
        return RunMessageLoop(window);
    } catch (...) {
        // The window could not be made: said in the error box, and the
        // program ends as one that failed.
        const std::string text = ErrorBoxMessage(DescribeCurrentException());
        wchar_t program[MAX_PATH] = {};
        ::GetModuleFileNameW(nullptr, program, MAX_PATH);
        ShowErrorBox(nullptr, ProgramNameOf(platform::win32::Utf8(program)), text);
        return 1;
    }
}
