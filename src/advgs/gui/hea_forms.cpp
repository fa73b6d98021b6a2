#include "advgs/gui/hea_forms.h"

#include <array>
#include <filesystem>
#include <system_error>

#include "advgs/records/value_ranges.h"
#include "advgs/records/work_folders.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "graph/graph_window.h"
#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "platform/forms/picture.h"
#include "platform/forms/picture_box.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace {

constexpr std::array<const char*, 11> kNames = {
    "macana_frm",     "graph2_frm",       "graphMltAxSel_frm", "HeaGS_frm",   "HeaFBCursor_frm", "HeaFBSet_frm",
    "heaGpfSave_frm", "HeaOutPutGpf_frm", "HEASetting_frm",    "manadat_frm", "DivoDevUDE_frm"};

bool Open(std::int32_t kind) {
    bool open = false;
    return IsHeaFormOpen(kind, open) && open;
}

}  // namespace

std::string HeaFormName(std::int32_t kind) {
    if (kind < 0 || kind >= static_cast<std::int32_t>(kNames.size())) return {};
    return kNames[static_cast<std::size_t>(kind)];
}

std::int16_t FindHeaForm(std::int32_t kind, forms::Form*& window) {
    try {
        window = nullptr;
        const std::string name = HeaFormName(kind);
        if (name.empty()) return 2;
        for (forms::Form* f : forms::LoadedForms())
            if (f->Name() == name) window = f;
        return window ? -1 : 2;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        window = nullptr;
        return 0;
    }
}

bool IsHeaFormOpen(std::int32_t kind, bool& isOpen) {
    isOpen = false;
    forms::Form* window = nullptr;
    const std::int16_t code = FindHeaForm(kind, window);
    if (code == 0) return false;
    isOpen = code == -1;
    return true;
}

void IsHeaFormOpen(std::int16_t kind, std::int16_t& answer) {
    bool open = false;
    answer = IsHeaFormOpen(static_cast<std::int32_t>(kind), open) && open ? -1 : 0;
}

bool UnloadHeaForm(std::int32_t kind) {
    try {
        forms::Form* window = nullptr;
        const std::int16_t code = FindHeaForm(kind, window);
        if (code == 2) return true;
        if (code != -1) return false;
        window->Unload();
        return FindHeaForm(kind, window) == 2;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool CheckGraphWindowsClosed() {
    if (Open(1)) {
        app::ShowMessage("0410", "", app::kStyleInformation, 0);
        return false;
    }
    if (Open(2)) {
        app::ShowMessage("0411", "", app::kStyleInformation, 0);
        return false;
    }
    return true;
}

bool CheckGraphNotMeasuring() {
    if (!Open(1)) return true;
    const graph::Graph2Window* graph = graph::LoadedGraph2Window();
    if (graph && graph->m_bMonitor_start && graph->ActGraphflg) {
        app::ShowMessage("0455", "", app::kStyleInformation, 0);
        return false;
    }
    return true;
}

std::int16_t CanOpenResultGraph(const std::string& path) {
    try {
        namespace fs = std::filesystem;
        std::error_code ec;
        const fs::file_status status = fs::status(path, ec);
        if (path.empty() || !fs::exists(status)) return 1;
        if (!fs::is_regular_file(status)) return 2;
        if (Open(0)) return 3;
        if (Open(1) || Open(2)) {
            if (forms::Form* graph = forms::FindLoadedForm("graph2_frm")) {
                forms::Control* message = graph->FindControl("lblMsg");
                if (message && message->Visible()) return 4;
            }
        }
        return -1;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    }
}

bool OpenResultGraph(std::string& path, std::int32_t page, std::int32_t index, std::int16_t position,
                     std::int16_t command, std::int16_t direction) {
    if (page == 4) {
        path = OffGsFolder + "/OffGSResult" + std::to_string(position) + "-" + std::to_string(command) + "-" +
               std::to_string(index) + ".gpf";
    } else if (page == 5) {
        path = OnGsFolder + "/" + std::to_string(position) + "_" + std::to_string(command) + "_" +
               std::to_string(index) + "_" + std::to_string(direction) + ".gpf";
    } else {
        return false;
    }
    switch (CanOpenResultGraph(path)) {
    case -1: return true;
    case 1:
    case 2: app::ShowMessage("0407", "", app::kStyleExclamation, 0); return false;
    case 3: app::ShowMessage("0406", "", app::kStyleExclamation, 0); return false;
    case 4: app::ShowMessage("0476", "", app::kStyleExclamation, 0); return false;
    default: return false;
    }
}

bool SetGsFrameButtonImages(forms::PictureBox& first, forms::PictureBox& second, forms::PictureBox& third,
                            forms::PictureBox& fourth, bool enabled) {
    try {
        const std::string& d = app::DataFolder;
        first.SetPicture(forms::LoadPicture(d + (enabled ? "HEAclick.bmp" : "HEAclick_dark.bmp")));
        second.SetPicture(forms::LoadPicture(d + (enabled ? "HEAgreen.bmp" : "HEAdark.bmp")));
        third.SetPicture(forms::LoadPicture(d + (enabled ? "HEApink.bmp" : "HEAdark.bmp")));
        fourth.SetPicture(forms::LoadPicture(d + (enabled ? "HEAorange.bmp" : "HEAdark.bmp")));
        return true;
    } catch (const vb::VbError&) {
        return false;
    }
}

}  // namespace twr::advgs
