// What the analyzer folder reaches of higher folders: the advanced gain search wizard's
// hand-over of a measurement it asked for. Each higher folder's Wire() fills its part; a hook
// left empty writes one log line naming itself when it is called, and the caller goes on as noted.
#pragma once
#include <cstdint>
#include <functional>

namespace twr::analyzer {

struct Hooks {
    // SaveMeasurementForHea(kind): after a measurement the wizard asked for, saves it as an
    // analyzer file and registers it with the wizard; -1 asks the analyzer window to close
    // itself. Empty: 0 (the window stays).
    std::function<std::int16_t(std::int16_t)> saveMeasurementForHea;
};
Hooks& Hooks();

}  // namespace twr::analyzer
