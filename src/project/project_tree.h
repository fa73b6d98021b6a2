// The project tree of the main window and the project part of its caption: the project root, its
// project items, one node per station and, under each station, its function groups with one
// leaf per parameter group of the station's parameter block, rebuilt from "Projeinf.dat" of the
// data folder. The node keys are what the tree's click handler decodes. GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "app/model_tables.h"

namespace twr::project {

// The tree as the build fills it; the main window implements it over its tree pane. Nodes are
// found by key; positions count from 0 in the tree's order (parents before their children).
class ProjectTreeView {
public:
    virtual void Clear() = 0;
    virtual void AddRoot(const std::string& key, const std::string& text, int image) = 0;
    virtual void AddChild(const std::string& parentKey, const std::string& key, const std::string& text, int image) = 0;
    virtual void SetExpanded(const std::string& key, bool expanded) = 0;
    virtual int NodeCount() const = 0;
    virtual std::string NodeKey(int position) const = 0;
    virtual std::string NodeText(int position) const = 0;
    // Background colour (VB colour value) of the node at position.
    virtual void SetNodeBackColor(int position, std::int32_t color) = 0;
    virtual void SetLabelCaption(const std::string& caption) = 0;
    // How many windows of the program are loaded (the main window included).
    virtual int LoadedWindowCount() const = 0;

protected:
    ~ProjectTreeView() = default;
};

// The tree the main window installs while it is loaded; nullptr otherwise (the build then only
// sets the texts and the caption).
ProjectTreeView* TreeView();
void SetTreeView(ProjectTreeView* view);

// The 32 station characters of the station nodes' keys, "0" to "9" then "A" to "V".
extern std::string StationChars;
// The ParamBlockTable record of the current station's block, kept by the build.
extern app::ParamBlockRecord CurrentParamBlock;
// Image positions of the tree's picture list.
constexpr int kTreeImageCount = 11;

// Rebuilds the tree: label, root (projectName, or the default name and label of the data file
// when empty, which also become ProjectFolderName and ProjectLabel and go into the caption),
// project items, stations of the start mode, their groups and parameter-block leaves.
// blockSetting is the parameter-block setting of the stations that take the caller's setting;
// with useBlockSetting -1 in host-start mode 1 only the station of stationKey (or the current
// station) takes it, the others their StationBlockSettings. In a host start it ends with the
// station selection of the current station. A fault of the data or block file raises VbError
// (the caller reports "0039"); the nodes added so far stay.
void BuildProjectCaption(const std::string& label, const std::string& projectName, std::string blockSetting,
                         std::int16_t useBlockSetting, const std::string& stationKey);

// A project path sent by the host tool: a trailing separator ("/" or a backslash) is removed from path
// itself; HostProjectName becomes its last part, trimmed; then the tree and the host caption.
void SetHostProjectName(std::string& path);

// BuildProjectCaption of the open project (ProjectLabel, ProjectFolderName), its run-time error
// reported with "0039" as its callers do.
void RefreshProjectTree(const std::string& blockSetting, std::int16_t useBlockSetting, const std::string& stationKey);
// Gives the parameter services' buildProjectCaption hook the tree's build.
void WireProjectTree();

void ResetProjectTreeState();

}  // namespace twr::project
