// Whether a window of the advanced gain search family (or one it works with) is loaded.
// GUI thread only.
#pragma once
#include <cstdint>

namespace twr::advgs {

// answer -1 when the window of that kind is loaded, 0 otherwise. Kinds: 0 "macana_frm",
// 1 "graph2_frm", 2 "graphMltAxSel_frm", 3 "HeaGS_frm", 4 "HeaFBCursor_frm", 5 "HeaFBSet_frm",
// 6 "heaGpfSave_frm", 7 "HeaOutPutGpf_frm", 8 "HEASetting_frm", 9 "manadat_frm",
// 10 "DivoDevUDE_frm". An unknown kind shows message "0039" and answers 0.
void IsHeaFormOpen(std::int16_t kind, std::int16_t& answer);

}  // namespace twr::advgs
