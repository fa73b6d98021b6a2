// The data folder's motor constant file "MotCnst.dat": one motor a line, its name in the first
// 13 characters and its constants in fixed columns after it, numbers with "." as the point.
// GUI thread only.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace twr::graph {

inline constexpr const char* kMotorConstantFileName = "MotCnst.dat";

// The lines of DataFolder + "MotCnst.dat" as they stand (without their line ends). A missing file
// or one without a line raises VbError (53, 62).
std::vector<std::string> ReadMotorConstantLines();

// The index of the first line whose first 13 characters, without the blanks around them, are
// the name without the blanks around it (exact, case-sensitive); -1 when none is.
int FindMotorConstantLine(const std::vector<std::string>& lines, std::string_view name);

// The ten-character field after a motor's name (characters 14 to 23, trimmed) into `code`
// (emptied first). The key is the text after the first "/" of the name, or the whole name. True
// when the motor is in the file; no such motor shows "0164", a missing or empty file "0039",
// both false.
bool LookupMotorCode(const std::string& motorName, std::string& code);

}  // namespace twr::graph
