/*
 * Creates the one shared set of hooks on first use.
 */
#include "project/hooks.h"

namespace twr::project {

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::project
