#include "analyzer/wiring.h"

#include "analyzer/param_guard.h"
#include "testrun/hooks.h"

namespace twr::analyzer {

void Wire() {
    testrun::Hooks().restoreAnalyzerParams = [] { RestoreAnalyzerParams(); };
}

}  // namespace twr::analyzer
