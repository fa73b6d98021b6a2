// The frequency response and the model of the machine from a sine measurement's three stages,
// with the measurement logs in the work folder: manatd.log (the rated-torque reading),
// managet.log (the readings) and manadat.log (the scaled series). GUI thread only.
#pragma once
#include <cstdint>
#include <vector>

namespace twr::analyzer {

// What the computation asks of the run window while it runs.
class AnalysisView {
public:
    virtual ~AnalysisView() = default;
    // The computation failed (a library status, a log that could not be written, a run-time
    // error): the run withdraws its result.
    virtual void SetErrorFlag() {}
    // The computation's progress bar, 0 to 100.
    virtual void SetProgress(int /*percent*/) {}
};

// Record length of managet.log and manadat.log, and the first record of their speed block.
inline constexpr int kLogRecordLength = 76;
inline constexpr int kLogSpeedRecord = 1027;

// Writes the logs from the six measured series (torque N m, speed rad/s; vectors with headers)
// and their texts of the shared analyzer state, then computes the response at `bodenum` points
// into magd, phad, wd (gain dB, phase degrees, frequency rad/s; 502 elements each), the two
// frequencies wp1, wz1 (rad/s; they enter with their earlier values), the model into the shared
// AnalyzerModel with je and wmax, at the sample period ts it sets to 0.00011111111111 first.
// Failures are reported here ("9757", "0114" with the status, "0039" with the error number) and
// set the view's error flag.
void Manalysis(std::vector<double>& Tm222, std::vector<double>& Wr222, std::vector<double>& Tm177,
               std::vector<double>& Wr177, std::vector<double>& Tm711, std::vector<double>& Wr711,
               std::int16_t& bodenum, double& ts, std::vector<double>& magd, std::vector<double>& phad,
               std::vector<double>& wd, double& wp1, double& wz1, double& je, double& wmax, AnalysisView& view);

}  // namespace twr::analyzer
