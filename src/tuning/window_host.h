// What the tuning routines reach of the open tuning window (the manual or the auto tuning
// window), and of the windows above this library. The tuning window installs itself while it is
// loaded; the routines use only this interface. GUI thread only.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "tuning/hooks.h"

namespace twr::tuning {

class TuningWindowHost {
public:
    // "TunMnul_frm" or "TunAuto_frm".
    virtual std::string Name() const = 0;
    // The continuous-write indicator (Picture10) shows the picture file.
    virtual void SetContinuousWritePicture(const std::string& path) = 0;
    // The amplifier write button (Command8).
    virtual void SetWriteButtonEnabled(bool enabled) = 0;
    // The continuous-write button's (Command9) back colour.
    virtual void SetContinuousWriteButtonColor(std::int32_t color) = 0;
    // The offline display: DspDmyTunMnul or DspDmyTunAt.
    virtual void ShowOfflineDisplay() = 0;
    // The auto tuning window redraws its mode display (dspmode); the manual one does nothing.
    virtual void RedrawModeDisplay() {}
    // The manual tuning window's gain-switching check box value (Check1); 0 on the auto window.
    virtual std::int16_t GainSwitchingCheck() const { return 0; }
    // The monitor timer (TmrMoniVrfFlt).
    virtual void SetMonitorTimer(bool enabled, int intervalMs) = 0;
    // The window's height, twips.
    virtual int WindowHeight() const = 0;

protected:
    ~TuningWindowHost() = default;
};

// The loaded tuning window, or nullptr.
TuningWindowHost* TuningHost();
void SetTuningHost(TuningWindowHost* host);

}  // namespace twr::tuning
