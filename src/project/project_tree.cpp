#include "project/project_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <vector>

#include "app/app_state.h"
#include "app/message_service.h"
#include "app/shared_param_file.h"
#include "app/shell.h"
#include "app/start_state.h"
#include "comm/comm_objects.h"
#include "params/hooks.h"
#include "params/param_services.h"
#include "params/param_tables.h"
#include "platform/text/line_file.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "project/hooks.h"
#include "project/project_folder.h"
#include "project/project_state.h"

namespace twr::project {

std::string StationChars;
app::ParamBlockRecord CurrentParamBlock;

namespace {

ProjectTreeView* treeView = nullptr;

constexpr int kEntryCount = 25;
constexpr const char* kStationCharacters = "0123456789ABCDEFGHIJKLMNOPQRSTUV";
constexpr int kRootImage = 5;
constexpr int kStationImage = 1;
constexpr int kLeafImage = 3;
constexpr std::array<int, 4> kProjectItemImages = {3, 7, 2, 1};

[[noreturn]] void Fail(int number) { vb::RaiseVbError(number); }

// The group images of the amplifier type, by group counter.
std::vector<int> GroupImages() {
    switch (app::AmplifierType) {
    case 20: return {2, 8, 4, 6};
    case 21:
    case 22:
    case 24: return {2, 8, 4};
    case 23: return {2, 8, 4, 6, 10};
    case 25: return {2, 8, 10, 11};
    default: return {2, 4, 6};
    }
}

// The offset of the selection field of the current amplifier kind after the "$".
int SelectionOffset() {
    switch (app::AmplifierType) {
    case 20: return app::AmplifierSubKind == 0 ? 1 : 16;
    case 21: return 4;
    case 22: return 7;
    case 23: return 10;
    case 24: return 13;
    case 25: return 19;
    default: return 1;
    }
}

// A two-character decimal field as a 16-bit number; anything else is error 13.
std::int16_t DecimalField(const std::string& field) {
    const std::string t = text::Trim(field);
    if (t.empty() || t.size() > 6 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Fail(vb::VbErrTypeMismatch);
    }
    return static_cast<std::int16_t>(std::stoi(t));
}

bool Holds(const std::string& s, char c) { return s.find(c) != std::string::npos; }

// The entry table E of the data file for the current kind and start mode, and the tree label.
std::array<std::string, kEntryCount> ReadEntries(std::string& treeLabel) {
    const std::vector<std::string> lines = text::ReadAllLines(app::DataFolder + "Projeinf.dat");
    if (lines.size() < 2) Fail(vb::VbErrInputPastEnd);
    auto textOf = [](const std::string& line) {
        const std::size_t p = line.find('$');
        if (p == std::string::npos) Fail(vb::VbErrInvalidCall);
        return text::Trim(line.substr(0, p));
    };
    treeLabel = textOf(lines[0]);
    textOf(lines[1]);
    int mask = 0;
    switch (app::HostStartMode) {
    case 0: mask = 1; break;
    case 1: mask = 2; break;
    case 2: mask = 4; break;
    default: break;
    }
    std::array<std::string, kEntryCount> entries{};
    std::size_t position = 0;
    for (std::size_t i = 2; i < lines.size(); ++i) {
        const std::string entry = textOf(lines[i]);
        const std::size_t p = lines[i].find('$');
        const std::int16_t field =
            DecimalField(text::Mid(lines[i], static_cast<long long>(p) + 1 + SelectionOffset(), 2));
        if ((field & mask) == 0 || entry.empty()) continue;
        if (position >= entries.size()) Fail(vb::VbErrSubscript);  // more than 25 entries
        entries[position++] = entry;
    }
    return entries;
}

const std::string& Entry(const std::array<std::string, kEntryCount>& e, int position) {
    if (position < 0 || position >= kEntryCount) Fail(vb::VbErrSubscript);
    return e[static_cast<std::size_t>(position)];
}

// The station list of the start mode: keys and display texts.
void StationList(std::vector<std::string>& keys, std::vector<std::string>& texts, const std::string& normalKey) {
    switch (app::HostStartMode) {
    case 1:
        keys = app::HostStationList;
        texts = app::HostStationLabels;
        break;
    case 2:
        keys = app::BoardAxisList.axisNumbers;
        texts = app::BoardAxisList.labels;
        break;
    default:
        keys = {normalKey};
        texts = {normalKey};
        break;
    }
    if (texts.size() < keys.size()) texts.resize(keys.size());
}

// The station number of a host key, 1 to 32; anything else is error 9.
std::size_t StationSlot(const std::string& key) {
    const std::string t = text::Trim(key);
    if (t.empty() || t.size() > 2 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        Fail(vb::VbErrSubscript);
    }
    const int number = std::stoi(t);
    if (number < 1 || number > 32) Fail(vb::VbErrSubscript);
    return static_cast<std::size_t>(number - 1);
}

int HexValue(const std::string& field) {
    const std::string t = text::Trim(field);
    if (t.empty() ||
        !std::all_of(t.begin(), t.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); })) {
        Fail(vb::VbErrTypeMismatch);
    }
    return std::stoi(t, nullptr, 16);
}

std::string Hex(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    return buffer;
}

}  // namespace

ProjectTreeView* TreeView() { return treeView; }
void SetTreeView(ProjectTreeView* view) { treeView = view; }

void BuildProjectCaption(const std::string& /*label*/, const std::string& projectName, std::string blockSetting,
                         std::int16_t useBlockSetting, const std::string& stationKey) {
    // Copies: the callers pass the project globals, which the build rewrites.
    const std::string name = projectName;
    const std::string wantedKey = stationKey;
    StationChars = kStationCharacters;
    const std::vector<int> groupImages = GroupImages();
    ProjectTreeView* tree = treeView;
    auto addRoot = [&](const std::string& key, const std::string& t, int image) {
        if (tree) tree->AddRoot(key, t, image);
    };
    auto addChild = [&](const std::string& parent, const std::string& key, const std::string& t, int image) {
        if (tree) tree->AddChild(parent, key, t, image);
    };
    auto expand = [&](const std::string& key, bool expanded) {
        if (tree) tree->SetExpanded(key, expanded);
    };
    if (tree) tree->Clear();

    std::string treeLabel;
    const std::array<std::string, kEntryCount> e = ReadEntries(treeLabel);
    if (tree) tree->SetLabelCaption(treeLabel);
    const bool host = app::HostStartMode == 1 || app::HostStartMode == 2;

    // The root.
    std::string normalStation;
    std::string prefix;  // S: the station-label prefix of a host start
    if (!name.empty()) {
        addRoot("P1", name, kRootImage);
        expand("P1", true);
        // The station keeps its own caption under the project's name; the project's descriptive
        // text (which may be empty) is shown by the current-station item and the caption.
        normalStation = Entry(e, 1);
        if (host) {
            if (comm::CurrentStationKey.empty()) {
                if (app::HostStartMode == 1) {
                    comm::CurrentStationKey = app::HostStartStation;
                    if (app::HostStartStation == "0" && !app::HostStationList.empty()) {
                        comm::CurrentStationKey = app::HostStationList.front();
                    }
                } else if (!app::BoardAxisList.axisNumbers.empty()) {
                    comm::CurrentStationKey = app::BoardAxisList.axisNumbers.front();
                }
            }
            const std::string& e1 = Entry(e, 1);
            if (e1.size() < 3) Fail(vb::VbErrInvalidCall);
            prefix = e1.substr(1, e1.size() - 3);
            ProjectLabel = prefix + comm::CurrentStationKey;
        }
    } else {
        addRoot("P1", Entry(e, 0), kRootImage);
        expand("P1", true);
        normalStation = Entry(e, 1);
        ProjectFolderName = Entry(e, 0);
        ProjectLabel = Entry(e, 1);
        if (app::MainShell* shell = app::Shell()) {
            const std::string caption = shell->Caption();
            if (!text::Trim(caption).empty()) {
                const std::size_t d = caption.find('-');
                if (d == std::string::npos) Fail(vb::VbErrInvalidCall);
                // The title part and everything from the bracketed station part on are kept; a
                // caption without a station part keeps what follows the old project texts.
                std::string tail;
                if (const std::size_t b = caption.find('['); b != std::string::npos) {
                    tail = caption.substr(b);
                } else if (const std::size_t q = caption.find("    ", d); q != std::string::npos) {
                    tail = caption.substr(q + 4);
                }
                shell->SetCaption(caption.substr(0, d) + "- " + ProjectFolderName + " - " + ProjectLabel + "    " +
                                  tail);
            }
        }
    }

    // Project items up to the first group entry; "*" items only with a current station.
    int firstGroup = kEntryCount;
    for (int i = 3; i <= 23; ++i) {
        const std::string& item = Entry(e, i);
        if (Holds(item, '#')) {
            firstGroup = i;
            break;
        }
        const int number = i - 3;
        if (number >= static_cast<int>(kProjectItemImages.size())) Fail(vb::VbErrSubscript);
        const std::string key = "P1" + std::to_string(number);
        const int image = kProjectItemImages[static_cast<std::size_t>(number)];
        if (!Holds(item, '*')) {
            addChild("P1", key, item, image);
            expand(key, true);
        } else if (!comm::CurrentStationKey.empty()) {
            const std::size_t star = item.find('*');
            addChild("P1", key, item.substr(0, star == 0 ? 0 : star - 1) + "[" + ProjectLabel + "]", image);
            expand(key, true);
        }
    }

    std::vector<std::string> keys, texts;
    StationList(keys, texts, normalStation);
    bool everyStationPassed = app::HostStartMode != 1;
    if (app::HostStartMode == 1 && wantedKey.empty()) {
        if (app::ReadSharedParameterRecords() == 0) everyStationPassed = true;
    }
    const std::string ownKey = wantedKey.empty() ? comm::CurrentStationKey : wantedKey;
    int currentPosition = -1;
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string& key = keys[k];
        if (text::Trim(key).empty()) break;
        if (k >= 32) Fail(vb::VbErrSubscript);
        std::string setting = blockSetting;
        if (!everyStationPassed && !(useBlockSetting == -1 && key == ownKey)) {
            setting = app::StationBlockSettings[StationSlot(key)];
        }
        const std::string station = "P2" + std::string(1, StationChars[k]);
        std::string stationText = key;
        if (host) {
            std::string shortKey = key + "  ";
            stationText = prefix + shortKey.substr(0, 2) + ":" + texts[k];
        }
        addChild("P1", station, stationText, kStationImage);
        const bool current = host && key == comm::CurrentStationKey;
        if (current) {
            app::HostStationIndex = static_cast<std::int16_t>(k);
            currentPosition = static_cast<int>(k);
        }
        expand(station, true);
        if (host && ((tree && tree->LoadedWindowCount() == 1) || key != comm::CurrentStationKey))
            expand(station, false);

        // A type without a parameter-block file has no blocks.
        app::ParamBlockTable.fill({});
        const std::string r = std::to_string((app::ParamBlockFile.empty() ? 0 : app::ReadParamBlockFile()) + 1);

        // The station's groups.
        int line = firstGroup;
        int shift = 0;
        int g = 0;
        for (int c = 0; c <= 23; ++c) {
            if (line > kEntryCount - 1 || Entry(e, line).empty()) break;
            const std::string& group = Entry(e, line);
            const std::size_t hash = group.find('#');
            int n = static_cast<int>(vb::Val(group.substr(hash + 1, 2)));
            int count = 0;
            for (int look = 1; look <= n + 1; ++look) {
                if (Holds(Entry(e, line + look), '#')) break;
                ++count;
            }
            n = count;
            if (n < 10 && c == 1) {
                c = 2;
                shift = 1;
            }
            const std::string groupKey = station + std::to_string(g + shift);
            const std::size_t imageAt = c <= 1 ? 0 : static_cast<std::size_t>(c - 1);
            if (imageAt >= groupImages.size()) Fail(vb::VbErrSubscript);
            addChild(station, groupKey, group.substr(0, hash == 0 ? 0 : hash - 1), groupImages[imageAt]);
            expand(groupKey, false);
            const std::string leafKey = station + r + std::to_string(g);
            if (c == 0) {
                addChild(groupKey, leafKey + "0", Entry(e, line + 1), kLeafImage);
            } else if (c == 1) {
                int match = -1;
                // "000A" opens no block on the types before 25: the group shows no block leaves.
                if (!(text::Trim(setting) == "000A" && app::AmplifierType != 25)) {
                    for (int b = 0; b <= 16; ++b) {
                        if (text::Trim(app::ParamBlockTable[static_cast<std::size_t>(b)].BlockCode) ==
                            text::Trim(setting)) {
                            match = b;
                            break;
                        }
                    }
                }
                if (match >= 0) {
                    const app::ParamBlockRecord& block = app::ParamBlockTable[static_cast<std::size_t>(match)];
                    if (!host || current) CurrentParamBlock = block;
                    const int m = static_cast<int>(vb::Val(block.GroupCountInBlock));
                    if (m > 11) Fail(vb::VbErrSubscript);
                    for (int j = 0; j < m; ++j) {
                        const int groupNo = HexValue(block.BlockGroups[static_cast<std::size_t>(j)]);
                        addChild(groupKey, leafKey + Hex(j), Entry(e, line + 1 + groupNo), kLeafImage);
                    }
                } else {
                    addChild(groupKey, leafKey + "0", Entry(e, line + 1), kLeafImage);
                }
                addChild(groupKey, leafKey + "10", Entry(e, line + n), kLeafImage);
            }
            line += n + 1;
            ++g;
        }
    }
    if (host && Hooks().selectTreeStation) {
        // Without any station listed there is none to select: the caption only.
        const bool anyStation = !keys.empty() && !text::Trim(keys.front()).empty();
        Hooks().selectTreeStation(static_cast<std::int16_t>(!anyStation           ? -1
                                                            : currentPosition < 0 ? 0
                                                                                  : currentPosition));
    }
}

void SetHostProjectName(std::string& path) {
    if (!path.empty() && (path.back() == '\\' || path.back() == '/')) path.pop_back();
    const std::size_t at = path.find_last_of("\\/");
    app::HostProjectName = text::Trim(at == std::string::npos ? path : path.substr(at + 1));
    BuildProjectCaption(ProjectLabel, app::HostProjectName, params::CurrentBlockValue, 0, "");
    if (app::MainShell* shell = app::Shell()) shell->SetCaption(shell->HostCaption());
}

void RefreshProjectTree(const std::string& blockSetting, std::int16_t useBlockSetting, const std::string& stationKey) {
    try {
        BuildProjectCaption(ProjectLabel, ProjectFolderName, blockSetting, useBlockSetting, stationKey);
    } catch (const vb::VbError& e) {
        app::ReportRunTimeError(e);
    }
}

void WireProjectTree() {
    params::Hooks().buildProjectCaption = [](const std::string& blockSetting, std::int16_t useBlockSetting,
                                             const std::string& stationKey) {
        RefreshProjectTree(blockSetting, useBlockSetting, stationKey);
    };
}

void ResetProjectTreeState() {
    StationChars.clear();
    Hooks().selectTreeStation = nullptr;
    CurrentParamBlock = {};
}

}  // namespace twr::project
