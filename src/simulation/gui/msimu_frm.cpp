#include "simulation/gui/msimu_frm.h"

#include "app/shell.h"
#include "app/window_files.h"
#include "params/sim_files.h"
#include "platform/forms/controls.h"
#include "platform/forms/picture_box.h"

namespace twr::simulation {

msimu_frm::msimu_frm() : Form("msimu_frm", forms::FormKind::MdiChild) {
    for (int k = 0; k < 4; ++k) {
        Text1[static_cast<std::size_t>(k)] = std::make_unique<forms::TextBox>(*this, "Text1", k);
        Text1[static_cast<std::size_t>(k)]->Move(1200, 240 + k * 400, 1500, 300);
    }
    Picture8 = std::make_unique<forms::PictureBox>(*this, "Picture8");
    Picture8->Move(3000, 240, 3000, 1500);
    Move(0, 0, 6600, 2600);
}

msimu_frm::~msimu_frm() = default;

void msimu_frm::Form_Deactivate() { app::ShellSetMenuState(0, 0); }

void RegisterWindows() {
    forms::RegisterFormType("msimu_frm", [] { return std::make_unique<msimu_frm>(); });
    app::WindowFileOperations operations;
    operations.open = [] {
        params::SimPrmLoad();
        return app::kMenuStateUnchanged;
    };
    app::RegisterWindowFileOperations(kSimulatorWindowKind, std::move(operations));
}

}  // namespace twr::simulation
