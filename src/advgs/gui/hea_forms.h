// The windows of the advanced gain search family and the windows it shares the machine with, by a
// small kind number: whether one is loaded, closing it, the graph-window checks built on them, the
// name and check of a result's graph file and the legend pictures of the result pages. The
// registry keeps no state: every question looks at the loaded windows at that moment. GUI thread
// only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::forms {
class Form;
class PictureBox;
}  // namespace twr::forms

namespace twr::advgs {

// Kinds: 0 "macana_frm", 1 "graph2_frm", 2 "graphMltAxSel_frm", 3 "HeaGS_frm", 4 "HeaFBCursor_frm",
// 5 "HeaFBSet_frm", 6 "heaGpfSave_frm", 7 "HeaOutPutGpf_frm", 8 "HEASetting_frm", 9 "manadat_frm",
// 10 "DivoDevUDE_frm". Any other kind names no window: it is never found. Empty for those.
std::string HeaFormName(std::int32_t kind);

// -1 with the last loaded window of the kind's name; 2 when none is loaded; 0 after "0039".
std::int16_t FindHeaForm(std::int32_t kind, forms::Form*& window);
// True when the question could be answered; isOpen tells whether a window of the kind is loaded.
bool IsHeaFormOpen(std::int32_t kind, bool& isOpen);
// The form the menus and hooks call: answer -1 when a window of the kind is loaded, else 0.
void IsHeaFormOpen(std::int16_t kind, std::int16_t& answer);
// Unloads the window of the kind; true when none of the kind is loaded afterwards.
bool UnloadHeaForm(std::int32_t kind);

// False after "0410" (the graph window is open) or "0411" (the multi-axis selection is open).
bool CheckGraphWindowsClosed();
// False after "0455" while the graph window measures (both of its measuring flags set).
bool CheckGraphNotMeasuring();
// 1 the path names nothing; 2 it is no file; 3 the machine analyzer is open; 4 the graph window
// (or the multi-axis selection) shows its busy message; -1 the graph may be opened.
std::int16_t CanOpenResultGraph(const std::string& path);
// The graph file of a result of page 4 (off-line: OffGsFolder + "/OffGSResult" + position + "-" +
// command + "-" + index + ".gpf") or page 5 (on-line: OnGsFolder + "/" + position + "_" + command +
// "_" + index + "_" + direction + ".gpf") into `path`, checked: "0407" missing, "0406" machine
// analyzer open, "0476" graph window busy. False then, and for another page without a message.
bool OpenResultGraph(std::string& path, std::int32_t page, std::int32_t index, std::int16_t position,
                     std::int16_t command, std::int16_t direction);
// The four legend pictures of a result page, enabled or disabled. False when one cannot be loaded.
bool SetGsFrameButtonImages(forms::PictureBox& first, forms::PictureBox& second, forms::PictureBox& third,
                            forms::PictureBox& fourth, bool enabled);

}  // namespace twr::advgs
