// The shared-memory server of the PLC middleware. The own communication library needs no shared
// memory of a server, so this program keeps no state: it exists because the middleware's
// lifecycle starts it for the first communication object of the user and closes it after the
// last. It shows its titled window (the Japanese title on a Japanese installation), serves its
// messages and ends on WM_CLOSE.
//   plcshmem [/V0]
#include <cstdio>
#include <string>

#include "outside/plc/abi/plc_helper_programs.h"
#include "outside/plc/helper_program.h"
#include "platform/installation/installation.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) != twr::plc::kSharedMemoryServerArgument) {
            std::fprintf(stderr, "plcshmem: unknown argument \"%s\" (usage: plcshmem [/V0])\n", argv[i]);
            return 2;
        }
    }
    const bool japanese = twr::install::InstallationCodePage() == twr::text::CodePage::Cp932;
    twr::process::HelperWindows windows;
    if (!windows.Create({japanese ? twr::plc::kSharedMemoryServerTitleJapanese : twr::plc::kSharedMemoryServerTitle})) {
        std::fprintf(stderr, "plcshmem: its window cannot be created\n");
        return 1;
    }
    twr::plc::LeaveStandardStreams();
    windows.SetWork([&windows] { return twr::plc::WindowsListed(windows); }, twr::plc::kListedCheckMs);
    windows.Run();
    return 0;
}
