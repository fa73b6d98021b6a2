// The panel of tuning items that the write window and the read-back monitor share: one row per
// item (symbol, abbreviation, value and unit labels) in six blocks (basic gains, command filter,
// notch filter, vibration suppression, gain switching, and the overshoot compensation item),
// laid out from the lists of BuildTuningParamLists, filled with values, and the rows hidden in
// normal use revealed by the key chord. The routines work on the window through its labels'
// names. GUI thread only.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "tuning/tuning_lists.h"

namespace twr::tuning {

// The panel's window, its labels addressed by name and index (the control arrays Label1 ...
// Label31). A window without one of the labels raises VbError 9.
class TuningPanelView {
public:
    virtual ~TuningPanelView() = default;
    virtual std::string WindowName() const { return {}; }
    virtual void SetWindowCaption(const std::string& /*caption*/) {}
    virtual void SetCaption(const std::string& /*label*/, int /*index*/, const std::string& /*caption*/) {}
    virtual std::string Caption(const std::string& /*label*/, int /*index*/) const { return {}; }
    virtual void SetVisible(const std::string& /*label*/, int /*index*/, bool /*visible*/) {}
    virtual bool Visible(const std::string& /*label*/, int /*index*/) const { return false; }
    virtual void SetEnabled(const std::string& /*label*/, int /*index*/, bool /*enabled*/) {}
};

// The blocks of the panel: the first of their four label arrays (symbol; abbreviation, value and
// unit follow) and their number of rows.
enum class PanelBlock { Basic, CommandFilter, Notch, Vibration, Switching, Extra };
int PanelFirstLabel(PanelBlock block);
int PanelRows(PanelBlock block);
// "Label<n>".
std::string PanelLabel(int n);

inline constexpr int kPanelWriteWindow = 1;
inline constexpr int kPanelMonitor = 2;

// Lays the panel out: captions from the window's texts (texts[1] ...), the rows of the lists,
// the headings enabled by what is listed. In the monitor (mode 2) the filter and vibration lists
// become the fixed lists of the notch and vibration blocks. false after a run-time error (a list
// naming an item outside the text table, a label missing), reported with "0039".
bool ShowTuningParamList(std::int16_t mode, TuningPanelView& view, const std::vector<std::string>& texts,
                         TuningParamLists& lists);
// Fills the value labels from values[item] (hidden rows too); the write window hides the rows of
// items 31 and 11 by the switch digits of item 28. Errors go to the caller.
void ShowTuningParamValues(TuningPanelView& view, const std::vector<std::string>& values, std::size_t filterCount,
                           std::size_t vibrationCount);
// The key chord's rows: the notch rows that have an item, vibration rows 2 and 3, gain-switching
// rows 9 and 10 and the overshoot compensation item.
void RevealHiddenTuningRows(TuningPanelView& view);

}  // namespace twr::tuning
