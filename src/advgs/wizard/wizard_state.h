// The state the advanced gain search wizard (DivoDevUDE_frm) keeps: the page-done flags every
// window of the search reads, and the record the wizard window owns with its pages' records,
// texts, flow list and public flags. The window derives from WizardState, so each member is
// reached by its own name on the window. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "advgs/records/sim_inputs.h"
#include "graph/graph_file.h"

namespace twr::advgs {

constexpr int kWizardPages = 7;  // pages 0 to 6
constexpr int kLastWizardPage = 6;
constexpr int kWizardTextCount = 201;  // WizardText(0..200)
constexpr int kFlowItems = 15;         // Image_F(0..14)

// Per page: its results are finished (page 0: an initial parameter set was taken).
extern std::array<bool, kWizardPages> HeaPageDone;

struct WizardState {
    // Public variables other windows read and write.
    std::int32_t FrameIndex = 0;     // the page shown, 0 to 6
    bool IsEncPulseHgf = false;      // the encoder resolution came from the first machine file
    bool HeaGpfFlg = false;          // the graph window applies the gain-search presets once
    bool AutoTuneCancelFlg = false;  // the combined F/B tuning and off-line run was stopped
    bool OffGsCancelFlg = false;     // the off-line search was stopped
    std::int32_t ResultSaveGpfFile = 0;
    std::string GpfFolderName;
    std::string GpfFileID;
    bool OffGsResult = false;

    // Texts 1-100 from block "E401", 100 + k from block "E501" (text 100 stays empty).
    std::vector<std::string> WizardText = std::vector<std::string>(kWizardTextCount);
    // Per page: the page is in the flow (shown in the flow chart, entered by Next and Back).
    std::array<bool, kWizardPages> FrameEnable{true, true, true, true, true, true, true};
    // The picture file of each flow-chart node.
    std::vector<std::string> FlowImageFiles = std::vector<std::string>(kFlowItems);
    // Set by the first activation, once the work folders exist.
    bool WindowReady = false;

    // The records of pages 0-2, page 3, page 4 and page 5.
    HeaData ConditionsHea;
    HeaData FbTuneHea;
    HeaData OffGsHea;
    HeaData OnGsHea;
    GsResultTable OffGsResultTable;
    GsResultTable OnGsResultTable;

    // What the simulations read, rebuilt by the machine and command file checks: per position its
    // identified machine, per command its read command file, and the selected motor.
    std::vector<::twr::advgs::HeaMachineData> HeaMachineData;
    std::vector<::twr::graph::GraphFileRecord> HeaCommandData;
    ::twr::advgs::HeaMotorConstants HeaMotorConstants;
};

void ResetWizardState();

}  // namespace twr::advgs
