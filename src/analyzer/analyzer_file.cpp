/*
 * Saves the analyzer result on display to the selected path and loads such a file back into the
 * shared tuning arrays, the curve sets and the window. Saving gathers the window's settings,
 * builds all bytes in memory and then writes. Loading branches on the recognised layout: the
 * legacy reader works on the window directly, the current one parses first and commits afterwards.
 * Both branches meet in the code that places the zero lines, draws the graphs and fills the marker
 * boxes.
 */
#include "analyzer/analyzer_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "analyzer/analyzer_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_format.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

constexpr double kTwoPi = 6.283185308;
// The highest marker frequency the marker boxes show (Hz).
constexpr double kMarkerBoxMax = 1125;

void ShowMarker(AnalyzerFileView& view, int marker, double radPerSecond) {
    const double f = radPerSecond / kTwoPi;
    // The negated test also turns away NaN. 628.3185308 rad/s gives 100 Hz, shown as "100.00";
    // from 1000 Hz up the decimals are dropped.
    if (!(f > 0 && f <= kMarkerBoxMax)) return;
    view.SetMarkerText(marker, vb::Format(f, f >= 1000 ? "#####0" : "#####0.00"));
}

}  // namespace

void SaveHgfFile(AnalyzerFileView& view) {
    using namespace tuning;
    if (AnalyzerGain.at(0) == 0 && AnalyzerPhase.at(0) == 0 && AnalyzerFreq.at(0) == 0) return;
    try {
        HgfSettings settings = view.Settings();
        if (SignalOptionsView* options = view.SignalOptions())
            SyncSignalOptions(0, settings.inputCode, settings.measuredCode, *options);
        // The whole file is made first and replaces the old one only once it is on the disk.
        const std::string bytes = HgfFileBytes(settings);
        vb::WriteFileReplacing(app::SelectedFilePath, vb::OpenMode::Binary, 0,
                               [&bytes](int file) { vb::Put(file, 1, bytes); });
    } catch (const vb::VbError& e) {
        app::ReportFileError(e);
    }
}

bool LoadHgfForAnalyzer(AnalyzerFileView& view) {
    using namespace tuning;
    const std::string path = app::SelectedFilePath;
    // Kept so that a refused overlay load can put both the caption and SelectedFilePath back.
    const std::string previous = view.PathCaption();
    try {
        const std::string bytes = ReadHgfBytes(path);
        if (RecogniseHgfLayout(bytes) == HgfLayout::Legacy) {
            // An older file cannot join the overlay display.
            if (OverlayMode == 1) {
                app::ShowMessage("0266", "", app::kStyleExclamation, 0);
                view.SetPathCaption(previous);
                app::SelectedFilePath = previous;
                return false;
            }
            if (!ReadLegacyHgf58(&view)) {
                app::ShowMessage("0131", "", app::kStyleExclamation, 0);
                return false;
            }
            view.SetPathCaption(path);
            if (AnalyzerBaseFilePath.empty()) AnalyzerBaseFilePath = path;
        } else {
            // Both parse results land in locals, so a VbError raised here reaches the catch before
            // the caption or the result changes.
            HgfContents contents = ParseHgfCurrent(bytes, ClearedHgfArrays());
            HgfSettings settings = ParseHgfSettings(contents);
            // The file is sound: from here on it is shown.
            view.SetPathCaption(path);
            if (AnalyzerBaseFilePath.empty()) AnalyzerBaseFilePath = path;
            BeginCurrentFileResult();
            view.Init();
            view.ShowBasicSettings(settings);
            // A file saved with its model curves showing counts as fresh: the first switch to the
            // model then uses the stored set without computing it.
            ModelCurvesStale = !settings.modelCurvesShown;
            if (SignalOptionsView* options = view.SignalOptions())
                SyncSignalOptions(1, settings.inputCode, settings.measuredCode, *options);
            view.SetUnitFactorText(settings.unitFactorText);
            CommitHgfValues(contents.values, kHgfParamFlag | kHgfMotorInertia | kHgfEncoderPulses | kHgfParamTexts);
            // The decimal texts go back to the locale's separator.
            for (std::size_t i = 8; i <= 10; ++i) app::ToLocaleDecimal(AnalyzerParamText[i]);
            view.SetComment(settings.comment);
            // Has to precede CommitHgfArrays, which is given the arrays by move.
            StoreResponseInOverlaySlot(contents.arrays, contents.responseRows);
            CommitHgfArrays(std::move(contents.arrays));
            // Both saves copy the shared arrays, so they follow the commit; the two sets start out
            // equal.
            SaveModelCurves();
            SaveMeasuredCurves();
        }
        // The gain zero line lies four sixths down its picture and the phase line two sixths: a
        // height of 300 gives 200 and 100.
        GainZeroY = static_cast<std::int32_t>(std::nearbyint(view.PictureHeight(1) * 4 / 6));
        PhaseZeroY = static_cast<std::int32_t>(std::nearbyint(view.PictureHeight(2) * 2 / 6));
        AnalyzerFileLoaded = true;
        view.DrawGraphs();
        ShowMarker(view, 1, MarkerFreq1);
        ShowMarker(view, 2, MarkerFreq2);
        app::ShellSetMenuState(1, 0);
        return true;
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
        return false;
    }
}

}  // namespace twr::analyzer
