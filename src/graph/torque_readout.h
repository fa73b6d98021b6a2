// The torque characteristic cursors without Qt: what the read-out window shows for the two
// operating points under cursors A and B, when that window is shown or hidden, and the names
// it reaches the torque characteristic window by.
#pragma once
#include <array>
#include <cstdint>
#include <string>

namespace twr::graph {

class clsGraph3;

// The signal code of the friction-equivalent torque on the torque channel: with it the read-out
// adds a viscous-friction estimate.
inline constexpr std::int16_t kFrictionTorqueCode = 16;

// What the read-out window reads and calls of the torque characteristic window it serves.
class TorqueCursorOwner {
public:
    virtual ~TorqueCursorOwner() = default;
    virtual clsGraph3& Graph3() = 0;
    // Switches the cursors on or off (off when they are on).
    virtual void BtnCursor_Click() = 0;
};

// The ten read-outs, in the order of the boxes txtAVal, txtBVal, txtA_BVal (speeds, A - B),
// txtA, txtB, txtA_B (torques, A - B), txtAV (viscous friction), TextAmS, TextBmS, TextA_BmS
// (times, B - A).
struct TorqueReadOut {
    double speedA = 0, speedB = 0, speedDiff = 0;
    double torqueA = 0, torqueB = 0, torqueDiff = 0;
    double friction = 0;
    double timeA = 0, timeB = 0, timeDiff = 0;
};

// The read-outs of the cursors' samples. Speeds and torques without their signs, as the graph
// plots them; the friction estimate RatedRev x (tA - tB) / (sA - sB), the torque change in % per
// rated speed, when the speeds differ by more than 0.05 (else 0); the times from the sampling
// period caption (ms, the locale's decimal symbol; empty: times 0). False, with `out` as it was,
// when something cannot be read out (a caption that is not a number, a sample that is not
// there, a value that is not finite).
bool ComputeTorqueReadOut(const clsGraph3& graph, const std::string& samplingCaption, TorqueReadOut& out);
// The read-outs as the ten boxes show them, in TorqueReadOut's order ("-" in all ten when
// nothing can be read out).
std::array<std::string, 10> TorqueReadOutTexts(const clsGraph3& graph, const std::string& samplingCaption);

// What the read-out window's 100 ms check does.
enum class ReadOutWindowStep {
    Nothing,
    Show,  // its activation takes the captions and sets the shown flag
    Hide,  // the shown flag is cleared
};
// The check from whether the program has an active window, whether the cursors are on and
// whether the window is shown: it never stays in front of another application, comes back when
// the program is active again with the cursors on, and goes when the cursors go.
ReadOutWindowStep ReadOutWindowTick(bool programActive, bool cursorsOn, bool shown);

// The caption of the friction unit label: the caption text, then "(", the rated speed in the
// locale's number form without blanks, then "r/min)".
std::string FrictionUnitCaption(const std::string& caption, double ratedRev);

}  // namespace twr::graph
