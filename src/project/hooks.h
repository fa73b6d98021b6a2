// What the project folder's routines reach of its own windows and of higher folders: closing the
// feature windows before a project or system change (the folder's window library fills it), and
// the device windows of the I/O folder (DidoDevSet_frm, DidoDevLst_frm, DidoDevChk_frm), which
// that folder's Wire() fills when it registers them. What goes to the main window goes through
// app::MainShell.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "app/hook_list.h"

namespace twr::project {

struct Hooks {
    // ---- the project routines (project/project_folder.h); cleared by ResetProjectFolder ----
    // Closes the feature windows: 0 closed, 1 refused. Empty: nothing to close.
    std::function<std::int16_t(std::int16_t mode)> closeChildWindows;
    // The project's positioning programs (type 25's "program.pgfn"), written to and read from the
    // file at the path; the test-run folder fills them. Writing gives false when the file could
    // not be written (reported). Empty: a save writes no program file, an open clears the
    // programs through app::Hooks().ClearProgramTable.
    std::function<bool(const std::string& path)> saveProjectPrograms;
    std::function<void(const std::string& path)> loadProjectPrograms;
    // The project's point table (type 23's "point.ptb", type 25's "point.ptbn") the same way; the
    // reader gives false when the file was refused (reported). Empty: a save writes no point
    // file, an open of type 25 loads the template.
    std::function<bool(const std::string& path)> saveProjectPoints;
    std::function<bool(const std::string& path)> loadProjectPoints;

    // ---- the project tree (project/project_tree.h); cleared by ResetProjectTreeState ----
    // Makes the station at a list position the current one (-1: none, the caption only); the
    // folder's window library fills it with SelectTreeStation. Empty: no station is selected.
    std::function<void(std::int16_t position)> selectTreeStation;

    // ---- the device-file routines (project/device_file.h); cleared by ResetDeviceFile. Empty:
    // no device window exists, nothing is shown. ----
    std::function<std::string()> fileLabelCaption;                // DidoDevSet_frm.Label16
    std::function<void(const std::string&)> setFileLabelCaption;  // DidoDevSet_frm.Label16
    // Shows the table's settings: Form_Load and Form_Activate of DidoDevSet_frm (created first if
    // needed) and of DidoDevLst_frm, and Form_Activate of DidoDevChk_frm when it is active.
    std::function<void()> refreshDeviceWindows;
};
Hooks& Hooks();

}  // namespace twr::project
