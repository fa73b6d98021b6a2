// The graph window's settings record: the channel, evaluation and trigger choice remembered per
// amplifier model (ModelGraphSet) and per special data set (SpecialGraphSet), and the working
// copy the loaded graph window works on (AxGraphSet). GUI thread only.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace twr::graph {

struct GraphSetRecord {
    std::int16_t chValid = 0;   // 1: the record holds a channel choice to restore
    std::int16_t trgValid = 0;  // 1: the record holds a trigger choice to restore
    std::int16_t spareFlag = 0;
    std::array<std::int16_t, 3> aChSel{};  // AChSel of CH1 to CH3
    std::array<std::string, 3> aSpare;
    std::array<std::int16_t, 3> aChColor{};  // AChColor of CH1 to CH3
    std::array<std::string, 3> aChAxis;      // AnaChAxis[0..2] as text, "-1" for none
    std::array<std::string, 3> aChAxisPos;   // AnaChAxis[3..5] as text
    std::int16_t seiteiNo = 0;
    std::int32_t seiteiP = 0;
    std::int32_t seiteiV = 0;
    std::int16_t overSNo = 0;
    std::int32_t overST = 0;
    std::array<std::int16_t, 4> dChSel{};
    std::array<std::string, 4> dSpare;
    std::array<std::int16_t, 4> dChColor{};
    std::array<std::string, 4> dChAxis;     // DigChAxis[0..3] as text
    std::array<std::string, 4> dChAxisPos;  // DigChAxis[4..7] as text
    std::string trgAxis;                    // TrigAxis[0] as text
    std::string trgAxisPos;                 // TrigAxis[1] as text
    std::string trgSrc;                     // the trigger source code as text
    double trgLevFlag = 0;                  // TrigLev (-1 or 0)
    double trgLevel = 0;                    // TrigLevVal
    std::int16_t trgEdge = 0;               // TrigUp: -1 rising, 0 falling
    std::string trgPos;                     // TrigPos as text
    std::string trgMode;                    // the text of the trigger-mode list CmbTrMode
};

// The values every remembered record starts with: flags 0, signal codes and colours -1, axis
// texts "-1", trigger texts and mode empty, level flag -1, level 0, edge 0.
GraphSetRecord InitialGraphSetRecord();

// A table of records with the index of its first record (100 for the standard models' records,
// 0 for the special data sets'). At() raises VbError 9 for an index outside the table.
struct GraphSetTable {
    std::int16_t first = 0;
    std::vector<GraphSetRecord> records;

    bool Contains(int index) const { return index >= first && index < first + static_cast<int>(records.size()); }
    GraphSetRecord& At(int index);
    const GraphSetRecord& At(int index) const;
};

// Slots of the standard models: (AmplifierType - 10) x 10 + AmplifierSubKind. The types 20 to 25
// give 100 to 159; the types 10 to 15 that the graph window also serves give 0 to 59. So the
// table covers every type 10 to 25 with sub-kinds 0 to 9.
inline constexpr int kModelGraphSetFirst = 0;
inline constexpr int kModelGraphSetLast = 159;
// The slot of a standard model; false (slot untouched) for a model the table has no record for.
bool ModelGraphSlot(std::int16_t type, std::int16_t subKind, std::int16_t& slot);

extern GraphSetTable ModelGraphSet;    // indexes kModelGraphSetFirst..kModelGraphSetLast
extern GraphSetTable SpecialGraphSet;  // indexes 0..n-1, one per special data set entry
extern GraphSetTable AxGraphSet;       // the working copy of the loaded graph window

// Every record of ModelGraphSet gets the initial values (the start-up's first-start step);
// SpecialGraphSet is emptied.
void InitRememberedGraphSettings();
// Sizes SpecialGraphSet to n entries, keeping the existing ones; new ones get the initial values.
void ResizeSpecialGraphSet(int n);

// The window's slot: the standard model's slot when special is 0, else the special data set
// entry's index (specialEntryIndex - 1). False when that table has no such record.
bool ChooseGraphSettingsSlot(std::int16_t special, std::int16_t type, std::int16_t subKind,
                             std::int16_t specialEntryIndex, std::int16_t& slot);
// The persistent table that `special` names.
GraphSetTable& PersistentGraphSet(std::int16_t special);

void ResetGraphSettings();

}  // namespace twr::graph
