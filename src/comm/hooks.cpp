#include "comm/hooks.h"

namespace twr::comm {

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::comm
