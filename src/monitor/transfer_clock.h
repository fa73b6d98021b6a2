// The clock the alarm history window times the alarm-time waveform's transfer by: the steady
// clock, in milliseconds; tests step it themselves. GUI thread only.
#pragma once
#include <functional>

namespace twr::monitor {

double TransferClockMs();
// Replaces the clock (an empty function: the steady clock again). ResetFolderState restores it.
void SetTransferClock(std::function<double()> clock);

}  // namespace twr::monitor
