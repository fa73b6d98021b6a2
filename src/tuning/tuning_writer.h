// The write of the whole tuning set to the amplifier: the write window's button and the switch
// to continuous-write mode share one writer, its lists and its extended flag (set by the write
// window's key chord, cleared when the window loads). GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

#include "tuning/tuning_lists.h"

namespace twr::tuning {

class TuningWriter {
public:
    // The lists of the last build (the write window's rows).
    TuningParamLists lists;
    // The rows hidden in normal use are written too: items 31, 34, 35, 38, 39 and 40.
    bool extended = false;

    // Asks "0259", builds the lists again and writes the ordered item list, one checked write
    // per run of equal parameter groups; read-back differences are shown with "9607" (stpFlg 0),
    // then "0090" when a change asked for it. Cancel: false and stpFlg 0; a failure: false with
    // stpFlg as it was; done: true.
    bool AmpWrt(std::int16_t& stpFlg);

    // The items a write sends now, in order (the lists as they stand, TuningValue, the open
    // tuning window's mode and its gain-switching box, the extended flag).
    std::vector<int> WriteItems() const;
};

// The one writer of the program.
TuningWriter& SharedTuningWriter();
void ResetTuningWriter();

}  // namespace twr::tuning
