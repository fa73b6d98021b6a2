// The data folder's motor constant file "MotCnst.dat": one motor a line, its name in the first
// 13 characters and its constants in fixed columns after it, numbers with "." as the point.
// GUI thread only.
#pragma once
#include <string>
#include <vector>

namespace twr::graph {

inline constexpr const char* kMotorConstantFileName = "MotCnst.dat";

// The lines of DataFolder + "MotCnst.dat" as they stand (without their line ends). A missing file
// or one without a line raises VbError (53, 62).
std::vector<std::string> ReadMotorConstantLines();

}  // namespace twr::graph
