// The analyzer window's side of the machine-analyzer file (the format: tuning/hgf_file.h): the
// writer of File > Save and the reader of File > Open and of a file dropped on the graphs. Both
// reach the window only through its view. GUI thread only.
#pragma once
#include <string>

#include "analyzer/curve_sets.h"
#include "tuning/hgf_file.h"

namespace twr::analyzer {

// What the writer and the reader ask of the analyzer window; the members of the readers' window
// view (tuning::HgfAnalyzerWindow) besides.
class AnalyzerFileView : public tuning::HgfAnalyzerWindow {
public:
    // Label2(0): the path of the file on display.
    virtual std::string PathCaption() const { return {}; }
    virtual void SetPathCaption(const std::string& /*path*/) {}
    // The set-up as the file keeps it: Text1(0), Text1(1), Option1(1), Label11, Text2 and Text5
    // (the signal codes come from the signal options).
    virtual tuning::HgfSettings Settings() const { return {}; }
    // Option2(0..5); nullptr when the window has none.
    virtual SignalOptionsView* SignalOptions() { return nullptr; }
    // Text2 from a file's set-up.
    virtual void SetUnitFactorText(const std::string& /*text*/) {}
    // The height of Picture1 (graph 1) or Picture2 (graph 2).
    virtual double PictureHeight(int /*graph*/) const { return 0; }
    // Axes and curves of both graphs.
    virtual void DrawGraphs() {}
    // Text4 (marker 1) and Text3 (marker 2).
    virtual void SetMarkerText(int /*marker*/, const std::string& /*text*/) {}
};

// Writes the current result and the window's set-up to SelectedFilePath. Without a result
// (element 0 of the three response arrays 0) nothing is written and nothing shown. A failure
// shows "0012" (file errors) or "0039" and leaves the file that was there as it was.
void SaveHgfFile(AnalyzerFileView& view);

// Reads SelectedFilePath into the analyzer state and the window and shows it. True when the
// file was loaded; false when it was refused (the reason was shown; nothing changed).
bool LoadHgfForAnalyzer(AnalyzerFileView& view);

}  // namespace twr::analyzer
