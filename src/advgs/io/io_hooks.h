// What the amplifier operations of the advanced gain search reach of the windows above them: the
// main window's File Save and the wizard's registration of a saved measurement. The main window's
// Wire() fills saveWindowFile, the advanced gain search's Wire() the wizard's part (answered by
// the loaded wizard). These are wiring, not state: no reset clears them. A hook left empty writes
// one log line naming itself when called, and the caller goes on as noted.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace twr::advgs {

struct IoHooks {
    // The main window's File Save of the active window's file (mdimain_frm.submenu014_Click(1))
    // with WindowKind, DialogFilter, DialogDefaultExt and the first accepted extension set to
    // these: the Save dialog, then the file writer of that window kind, which writes
    // SelectedFilePath. Empty: nothing is saved.
    std::function<void(std::int16_t windowKind, const std::string& filter, const std::string& defaultExt,
                       const std::string& extension)>
        saveWindowFile;
    // The wizard's FrameIndex (0 to 6; -1 while no wizard is loaded). Empty: -1.
    std::function<std::int16_t()> wizardFrameIndex;
    // DivoDevUDE_frm.InputHgfFileName / InputGpfFileName: registers a saved machine-analyzer file
    // on the machine page, a graph file on the command page. Empty: not registered.
    std::function<void(const std::string& path)> inputHgfFileName;
    std::function<void(const std::string& path)> inputGpfFileName;
};
IoHooks& Io();

}  // namespace twr::advgs
