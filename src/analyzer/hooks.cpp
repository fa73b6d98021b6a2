#include "analyzer/hooks.h"

namespace twr::analyzer {

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::analyzer
