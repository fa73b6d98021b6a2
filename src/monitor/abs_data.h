// What the absolute-position data window reads and how it shows it, without Qt: its two raw
// commands from the model's command table, and the encoder's 64-bit answers as signed decimals.
#pragma once
#include <string>
#include <vector>

namespace twr::monitor {

// The window's raw commands: block "65" of the model's command table, two entries ("cc dd": the
// command code, a blank, the data number). A table without the key "6501" or with a third entry
// of the block raises VbError (the window reports it and closes), as do file errors.
std::vector<std::string> ReadAbsDataCommands();

// A 16-hexadecimal-digit answer (most significant digit first) read as a two's-complement 64-bit
// integer, computed in double precision and written as plain digits below 10^15 in magnitude and
// in exponent form with at most 15 significant digits from there on ("-1", "4294967296",
// "-9.22337203685478E+18"). An answer that is not 16 hexadecimal digits raises VbError 13.
std::string AbsoluteValueText(const std::string& answer);

}  // namespace twr::monitor
