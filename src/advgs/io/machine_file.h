// The machine-analyzer files (".hgf") registered on the wizard's machine page, read into the
// search's own record, and the constants of the axis motor from the data folder's "MotCnst.dat".
// Reading a file for the search changes nothing of the machine analyzer: its result, its axis
// and point count stay what an open analyzer window shows. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "advgs/records/sim_inputs.h"

namespace twr::advgs {

// Capacities of the measured data (elements 0..n-1) and of the model matrices, whose first two
// elements are the row and column counts.
inline constexpr std::size_t kHeaResponsePoints = 500;
inline constexpr std::size_t kHeaSeriesPoints = 1024;
inline constexpr std::size_t kHeaThirdSeriesPoints = 512;
inline constexpr std::size_t kHeaModelASize = 22503;
inline constexpr std::size_t kHeaModelBSize = 153;
inline constexpr std::size_t kHeaModelCSize = 153;
inline constexpr std::size_t kHeaModelDSize = 4;

// -1 read; 2 the file is no current-layout machine-analyzer file (nothing read, `record`
// unchanged); 0 after "0039" (the file missing, unreadable or not holding a usable result;
// `record` unchanged).
std::int16_t ReadHgfFile(HeaMachineData& record, const std::string& path);

// Looks `name` up in DataFolder + "MotCnst.dat": the part after a first "/" against the names of
// columns 1-13, else the whole name against the alternative name of columns 112-139 or the name.
// -1 found and filled; 0 not found (no message) or after "0039" (the file missing or empty, the
// motor's pulses not a number); `record` unchanged then.
std::int16_t ReadMotorConstants(const std::string& name, HeaMotorConstants& record);

}  // namespace twr::advgs
