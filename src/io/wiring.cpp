#include "io/wiring.h"

namespace twr::io {

// The device windows register here as they are built; none is yet.
void Wire() {}

}  // namespace twr::io
