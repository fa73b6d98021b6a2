// The checks the wizard runs before it leaves its machine page and its command page: the
// registered machine-analyzer files must exist, agree with each other (motor, motor inertia,
// encoder), give a load-inertia ratio that the GD2 range can hold and come from a usable analyzer
// set-up, and name a motor of the motor table (else the person is asked for it); the command
// files must exist, suit the connected amplifier and hold a complete command move. GUI thread
// only.
#pragma once
#include <functional>
#include <string>
#include <vector>

#include "advgs/wizard/wizard_state.h"

namespace twr::advgs {

// File numbers from 1, joined by ", ".
std::string FileNumberList(const std::vector<int>& zeroBased);

// True when the path names an existing regular file.
bool RegisteredFileExists(const std::string& path);

// Reads every registered machine file of state.ConditionsHea into state.HeaMachineData and checks
// them ("0414" unnamed or missing, "0415" not a current machine-analyzer file, "0463" another
// motor, "0416" another motor inertia, "0417" another encoder resolution, "0418" an analyzer
// set-up the search cannot use, each with the files' numbers). Then sets the load-inertia ratio
// (clamped into the GD2 range), the motor and the encoder resolution of AmpIdent and reads the
// motor's constants into state.HeaMotorConstants; `askMotor` shows the motor dialog on
// HeaEditData when the motor is not in the table (and on a linear motor before the F/B tuning
// page is done). True when the page's files are usable.
bool CheckMachineFiles(WizardState& state, const std::function<void()>& askMotor);

// Reads every registered command file of state.ConditionsHea into state.HeaCommandData and checks
// them ("0419" unnamed or missing, "0464" without a command channel, "0456" without a complete
// move). True when they are usable.
bool CheckCommandFiles(WizardState& state);

}  // namespace twr::advgs
