// The robust disturbance compensation's computation: kvg and WL from the amplifier's gains (and,
// from a machine-analyzer file, the measured machine), the filter constants from the math
// library, and the words the amplifier's PE27 to PE33 take. The results live in one record for
// the program run; the tuning window reaches the computation through a view of its controls.
// Qt-free; GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::tuning {

// The results and inputs the robust compensation windows share. Doubles hold the values the
// computation or the read button gave; the robust_para_* texts the four-digit words written to
// PE27 to PE33 (robust_para_VIC the decimal VIC written with them).
struct RobustResultRecord {
    double robust_K1 = 0, robust_F1 = 0, robust_F2 = 0, robust_H1 = 0, robust_H2 = 0;
    double robust_kgv = 0;   // the speed-gain multiplier kvg of the result
    double robust_WL = 0;    // the compensation bandwidth (rad/s)
    double robust_wlpf = 0;  // the low-pass value the optimisation was given
    double robust_VG2 = 0;   // the speed loop gain the computation used
    double robust_VIC = 0;   // the speed integral compensation the computation used
    double dKm = 0;          // RD_kr / 50 of the last computation from a file
    std::string robust_para_H1, robust_para_H2, robust_para_F1, robust_para_F2, robust_para_K1;
    std::string robust_para_kvg, robust_para_WL, robust_para_VIC;
    // The amplifier's gains as read at the tuning window's first activation (PB06 to PB10), and
    // PE32 (kvg x 16) then; VIC is already divided back when the compensation was on.
    double robust_GD2_start = 0, robust_PG1_start = 0, robust_PG2_start = 0, robust_vg2_start = 0;
    double robust_VIC_start = 0, robust_kgv_start = 0;
    std::int16_t robust_flg = 0;  // the state the on/off confirmation is asked for: 0 off, 1 on
    std::int16_t Kakikomi = 0;    // the parameter window was opened for writing (1) or to list (0)
    // The compensation is on in the amplifier (PE17's switch digit), as the tuning window last
    // learnt it; its on/off buttons are coloured from it.
    bool RobustStateOn = false;
};
extern RobustResultRecord RobustResult;
void ResetRobustResult();

// The tuning window's controls the computation reads and writes.
class RobustComputationView {
public:
    virtual ~RobustComputationView() = default;
    // The window read the amplifier's gains at its first activation (else nothing is computed).
    virtual bool GainsRead() const = 0;
    virtual std::string KvgText() const = 0;  // Text1(1)
    virtual void SetKvgText(const std::string& text) = 0;
    virtual std::string WlText() const = 0;  // Text1(2)
    virtual void SetWlText(const std::string& text) = 0;
    virtual std::string RdKrText() const = 0;                            // Label5
    virtual std::string FilePath() const = 0;                            // Label6
    virtual void SetVg2Caption(const std::string& text) = 0;             // Label4(0)
    virtual void SetCompensatedVg2Caption(const std::string& text) = 0;  // Label4(1)
    // Enables the write, verify and list buttons (Command3(0), (1), (3)).
    virtual void EnableResultButtons() = 0;
};

// Highest WL the window's box and its range check allow (rad/s).
inline constexpr double kRobustWlMax = 5000;

// Computes in mode 0 (from the analyzer file in the view's path and RD_kr), 1 (kvg typed, WL
// derived) or 2 (both typed) and updates the results and the view. Nothing while the gains were
// not read. Mode 0 without a path shows "9731", with an unreadable file "9732", with a file the
// reader refuses its message: nothing changes then. A text that is no number, a file with motor
// inertia 0 or a word beyond 32 bits ends it with "0039"; values assigned before stay.
void robust_call(int mode, RobustComputationView& view);

// The file can be opened for reading (and was closed again).
bool robustFlChk(const std::string& path);

// The four-digit hexadecimal word of Int(value): its low 16 bits, upper case, padded with "0".
// A value beyond the 32-bit range raises VbError 6.
std::string RobustHexWord(double value);
// Four hexadecimal digits read as a signed 16-bit number ("FFFF" is -1); a text that is not
// hexadecimal raises VbError 13.
std::int16_t RobustSignedWord(const std::string& hex);

}  // namespace twr::tuning
