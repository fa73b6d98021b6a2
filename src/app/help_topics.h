// Help topics: the help index syshelp.idx names the help file of each amplifier model; a window
// opens a topic of the current model's file by its context number, and the program closes that
// file's help windows when it ends or when the user switches to another model.
#pragma once
#include <cstdint>
#include <string>

namespace twr::app {

// What shows the help files. The program sets a window-based viewer; tests set a recording one.
class HelpViewer {
public:
    virtual ~HelpViewer() = default;
    // Shows the topic with this context number of the help file at path; false when no window
    // could be shown (the file is missing or unreadable). A topic the file does not have still
    // opens the file.
    virtual bool ShowTopic(const std::string& path, std::int32_t topic) = 0;
    // Closes every window showing the help file at path; nothing happens when none is open.
    virtual void CloseAll(const std::string& path) = 0;
};

// The viewer in use (none until the program sets one; without one no help can be shown).
void SetHelpViewer(HelpViewer* viewer);
HelpViewer* CurrentHelpViewer();

// Length of a record of syshelp.idx, line end included.
constexpr int kHelpIndexRecordLength = 31;

// The help file name the index gives a model: the last matching record wins, empty when none
// matches. Raises VbError when the index cannot be read (53 when it is missing).
std::string FindHelpFileName(std::int16_t type, std::int16_t subKind, std::int16_t bufferKind);

// Opens the topic (a context number of the help file). With type 0 the current AmplifierType,
// AmplifierSubKind and BufferFlag select the help file and subKind and bufferKind are ignored.
// Returns -1 when the viewer opened, else 0 after showing "0039" (the index could not be read,
// with the run-time error number) or "0131" (no help file for the model, or it cannot be shown).
std::int16_t FindHelpTopic(std::int32_t topic, std::int16_t type, std::int16_t subKind, std::int16_t bufferKind);

// Closes every help window of the current model's help file. Never reports a failure: it runs
// while the program ends or changes model.
void CloseHelpWindows();

// Forgets the viewer (tests start clean).
void ResetHelpTopics();

}  // namespace twr::app
