/*
 * Holds the single Hooks object, built on the first call.
 */
#include "testrun/hooks.h"

namespace twr::testrun {

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::testrun
