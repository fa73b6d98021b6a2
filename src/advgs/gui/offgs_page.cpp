// The wizard's page 4, the off-line search: its run button with the progress dialog, the search
// driver with the window as its page, the progress steps routed to the dialog that runs the
// search, and the page's enabling and result display.
#include <functional>
#include <string>

#include "advgs/engine/offline_runs.h"
#include "advgs/gui/DivoDevUDE_frm.h"
#include "advgs/gui/hea_run_offgs_frm.h"
#include "advgs/records/hea_init.h"
#include "advgs/wizard/offgs_search.h"
#include "platform/forms/controls.h"

namespace twr::advgs {

namespace offgs_page {
namespace {

// The window as the page the off-line search driver works on.
class WizardOffGsView final : public OffGsPageView {
public:
    explicit WizardOffGsView(DivoDevUDE_frm& w) : w_(w) {}
    void UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                std::int16_t commandIndex) override {
        w_.UpDateProgressBarOffGS(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
    }
    bool OffGsFrameEnable(bool tf, bool vsTf) override { return w_.OffGsFrameEnable(tf, vsTf); }
    bool RefreshOffGsGrid() override { return refresh_(); }
    bool ShowOffGsResult(std::int16_t& listChangeFlg) override { return w_.ShowOffGsResult(listChangeFlg); }
    std::function<bool()> refresh_;

private:
    DivoDevUDE_frm& w_;
};

}  // namespace
}  // namespace offgs_page

void DivoDevUDE_frm::BuildOffGsPage() {
    CommandOffGs = std::make_unique<forms::CommandButton>(*this, "CommandOffGs", -1, FrameHEA[4]->Container());
    CommandOffGs->Move(7560, 300, 1680, 375);
    CommandOffGs->Click = [this] { CommandOffGs_Click(); };
    QWidget* results = Frame1[0]->Container();
    CommandSelectBestOffGs = std::make_unique<forms::CommandButton>(*this, "CommandSelectBestOffGs", -1, results);
    CommandSelectBestOffGs->Move(5280, 5160, 1800, 375);
    CommandShowGpfOffGs = std::make_unique<forms::CommandButton>(*this, "CommandShowGpfOffGs", -1, results);
    CommandShowGpfOffGs->Move(7200, 5160, 1560, 375);
}

bool DivoDevUDE_frm::ProcessBeforeOffGsFrame() {
    if (HeaPageDone[4]) return false;
    OffGsHea = FbTuneHea;
    ResetSearchRanges(OffGsHea);
    RefreshOffGsGrid();
    OffGsFrameEnable(false, true);
    return true;
}

bool DivoDevUDE_frm::RefreshOffGsGrid() { return NotYetAvailable("RefreshHeaGrids"); }

bool DivoDevUDE_frm::OffGsFrameEnable(bool tf, bool vsTf) {
    Frame1[0]->SetEnabled(tf);
    ComboSelectResultOff[0]->SetEnabled(tf);
    ComboSetPosition[1]->SetEnabled(tf);
    ComboSetCommand[1]->SetEnabled(tf);
    CommandSelectBestOffGs->SetEnabled(tf);
    CommandShowGpfOffGs->SetEnabled(tf);
    CommandOffGs->SetEnabled(vsTf);
    return true;
}

bool DivoDevUDE_frm::ShowOffGsResult(std::int16_t& listChangeFlg) {
    if (!WindowReady || !HeaPageDone[4]) return true;
    std::int16_t position = 0, command = 0;
    GetSelectedPosCmd(static_cast<std::int16_t>(ComboSetPosition[1]->ListIndex()),
                      static_cast<std::int16_t>(ComboSetCommand[1]->ListIndex()), position, command, OffGsHea);
    if (listChangeFlg == -1) listChangeFlg = 2;
    NotYetAvailable("ShowGsResults");
    return true;
}

void DivoDevUDE_frm::CommandOffGs_Click() {
    bool tf = true;
    if (CheckEraseProduct(4)) {
        FrameChangeEnable(false);
        forms::ShowForm("HeaRunOffGs_frm", forms::vbModal);
        tf = OffGsResult;
    }
    OffGsFrameEnable(tf, true);
    FrameChangeEnable(true);
}

std::int32_t DivoDevUDE_frm::OffLineGainSeach() {
    offgs_page::WizardOffGsView view(*this);
    view.refresh_ = [this] { return RefreshOffGsGrid(); };
    return ::twr::advgs::OffLineGainSeach(*this, view);
}

bool DivoDevUDE_frm::UpDateProgressBarOffGS(std::int32_t gsIndex, std::int32_t lastIndex, std::int16_t indexOffGs,
                                            std::int16_t countTotalOffGs, std::int16_t machineIndex,
                                            std::int16_t commandIndex) {
    if (OffGsHea.AutoRun) return true;
    if (auto* dialog = dynamic_cast<HeaRunOffGs_frm*>(forms::FindLoadedForm("HeaRunOffGs_frm")))
        dialog->UpdateProgBar(gsIndex, lastIndex, indexOffGs, countTotalOffGs, machineIndex, commandIndex);
    return true;
}

}  // namespace twr::advgs
