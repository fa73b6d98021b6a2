// The own communication manager of the simulator product: shows its window (both forms of its
// title) while the simulator runs; on WM_CLOSE it asks the simulator's main window to close,
// waits (at most 10 s) for the simulator's main windows to go, and ends.
//   qsmcomm /T<target> /C0x<CPU code> /I0x<value>
#include <cstdio>
#include <string>

#include "outside/plc/abi/plc_simulator_programs.h"
#include "outside/plc/helper_program.h"
#include "platform/process/process.h"
#include "platform/winmsg/winmsg.h"

int main(int argc, char** argv) {
    using namespace twr::plc;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("/T", 0) != 0 && a.rfind("/C0x", 0) != 0 && a.rfind("/I0x", 0) != 0) {
            std::fprintf(stderr,
                         "qsmcomm: unknown argument \"%s\" (usage: qsmcomm /T<target> /C0x<code> /I0x<value>)\n",
                         a.c_str());
            return 2;
        }
    }
    twr::process::HelperWindows windows;
    if (!windows.Create({kQsmManagerTitle, kQsmManagerTitleJapanese})) {
        std::fprintf(stderr, "qsmcomm: its window cannot be created\n");
        return 1;
    }
    LeaveStandardStreams();
    windows.SetWork([&windows] { return WindowsListed(windows); }, kListedCheckMs);
    windows.Run();
    constexpr DWORD kSimulatorGoneMs = 10000;
    for (const char* title : {kQsmMainTitle, kQsmMainTitleJapanese}) {
        const twr::winmsg::HWND main = twr::winmsg::FindWindow(title);
        if (main == 0) continue;
        twr::winmsg::PostMessage(main, twr::winmsg::WM_CLOSE, 0, 0);
        break;
    }
    for (const char* title : {kQsmMainTitle, kQsmMainTitleJapanese})
        twr::process::WaitWindowGone(title, kSimulatorGoneMs);
    return 0;
}
