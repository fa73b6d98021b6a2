/*
 * Holds the one analyzerState record and fills its raw commands from the command table and its
 * identification settings from constants. The reset assigns into the record in place, so the
 * header's references to its members stay bound.
 */
#include "analyzer/analyzer_state.h"

#include "app/command_table.h"
#include "platform/text/vb_error.h"
#include "testrun/test_mode.h"

namespace twr::analyzer {

AnalyzerWindowState analyzerState;

void ReadAnalyzerCommands(std::vector<std::string>& entries) {
    entries.assign(kAnalyzerCommandEntries, std::string());
    app::ReadCommandBlock(app::CommandTablePath(), "4901", entries);
    // A table without the block leaves every entry empty: the raw commands would go out empty.
    if (entries[0].empty()) vb::RaiseVbError(vb::VbErrSubscript);
    auto command = [&](std::size_t i) {
        return RawCommand{testrun::EntryCommand(entries[i]), testrun::EntryDataNumber(entries[i])};
    };
    // The order is crossed: entry 1 fills slot 0 and entry 0 fills slot 1.
    AnalyzerRawCommands.random = {command(1), command(0)};
    AnalyzerRawCommands.sweepSetup = command(2);
    AnalyzerRawCommands.readyStatus = entries[5];
}

void SetIdentificationSettings() {
    // Reads as 1 row, 3 columns, then the values 15, 20 and 25.
    AnalyzerArxN = {1, 3, 15, 20, 25};
    AnalyzerWth = {1, 4, 0.05, 0.15, 0.15, 0.15};
    AnalyzerZeta = {1, 4, 0.3, 0.045, 0.045, 0.045};
    AnalyzerPhm = 10;
}

void ResetAnalyzerState() { analyzerState = {}; }

}  // namespace twr::analyzer
