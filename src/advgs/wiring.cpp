#include "advgs/wiring.h"

#include "advgs/gui/hea_forms.h"
#include "advgs/gui/wizard_page.h"
#include "advgs/io/io_hooks.h"
#include "advgs/io/test_run.h"
#include "analyzer/hooks.h"
#include "graph/hooks.h"
#include "monitor/hooks.h"

namespace twr::advgs {

void Wire() {
    monitor::Hooks().isHeaFormOpen = IsHeaFormOpen;
    // A measurement the wizard asked for: saved, registered, and the measuring window closes.
    auto handOver = [](std::int16_t kind) -> std::int16_t { return SaveMeasurementForHea(kind) ? -1 : 0; };
    graph::Hooks().saveMeasurementForHea = handOver;
    analyzer::Hooks().saveMeasurementForHea = handOver;
    graph::Hooks().pollRunStatus = [] {
        std::int16_t done = 0;
        return PollRunStatus(done) && done == -1;
    };
    Io().wizardFrameIndex = WizardFrameIndex;
}

}  // namespace twr::advgs
