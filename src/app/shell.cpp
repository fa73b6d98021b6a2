#include "app/shell.h"

namespace twr::app {

namespace {
MainShell* installedShell = nullptr;
}

MainShell* Shell() { return installedShell; }
void SetShell(MainShell* shell) { installedShell = shell; }

void ShellSetMenuState(std::int16_t code, std::int16_t flag) {
    if (installedShell) installedShell->SetMenuState(code, flag);
}

void ShellSetToolbarButton(std::int16_t position, std::int16_t enabled) {
    if (installedShell) installedShell->SetToolbarButton(position, enabled);
}

void ShellSetMainMenuEnabled(std::int16_t code, std::int16_t flag, std::int16_t& previous) {
    if (installedShell) installedShell->SetMainMenuEnabled(code, flag, previous);
}

void ShellSetBusyPointer(bool busy) {
    if (installedShell) installedShell->SetBusyPointer(busy);
}

void ShellRunMenuCommand(int column, int row) {
    if (installedShell) installedShell->RunMenuCommand(column, row);
}

bool ShellMenuItemEnabled(int column, int row) {
    return installedShell ? installedShell->MenuItemEnabled(column, row) : true;
}

}  // namespace twr::app
