// The Help menu: the help topic of the window the user works in, and the version window.
#pragma once
#include <cstdint>
#include <string>

namespace twr::mainwin {

// The help topic of a window by its name (exact comparison): the fixed table of the feature
// windows; the advanced gain search wizard and its two subordinate windows take the topic of the
// wizard's page (`wizardPage`, 0 to 6; any other value gives the wizard's own topic 730). An empty
// name (no active window), the main window and any name not in the table give topic 10.
std::int32_t HelpTopicOfWindow(const std::string& windowName, std::int16_t wizardPage);

// Shows the help topic of the active window through app::FindHelpTopic with the current model.
void ShowHelp();

}  // namespace twr::mainwin
