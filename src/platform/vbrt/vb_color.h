// The run time's 16-colour palette (QBColor): colour numbers 0 to 15 as 0x00BBGGRR values.
#pragma once
#include <cstdint>

namespace twr::vb {

// The colour of palette number `n` (0 black ... 15 white); a number outside 0..15 raises
// run-time error 5.
std::int32_t QBColor(int n);

}  // namespace twr::vb
