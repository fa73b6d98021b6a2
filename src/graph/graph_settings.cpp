/*
 * Holds the settings tables and turns a model or a special entry number into a record index.
 * ChooseGraphSettingsSlot finds the index and PersistentGraphSet the table it belongs to, so both
 * need the same `special`. The tables start empty: until InitRememberedGraphSettings has filled
 * ModelGraphSet, no standard model gets a slot.
 */
#include "graph/graph_settings.h"

#include "platform/text/vb_error.h"

namespace twr::graph {

GraphSetTable ModelGraphSet;
GraphSetTable SpecialGraphSet;
GraphSetTable AxGraphSet;

GraphSetRecord InitialGraphSetRecord() {
    GraphSetRecord r;
    r.aChSel.fill(-1);
    r.aChColor.fill(-1);
    r.aChAxis.fill("-1");
    r.aChAxisPos.fill("-1");
    r.dChSel.fill(-1);
    r.dChColor.fill(-1);
    r.dChAxis.fill("-1");
    r.dChAxisPos.fill("-1");
    r.trgLevFlag = -1.0;
    r.trgLevel = 0.0;
    r.trgEdge = 0;
    return r;
}

GraphSetRecord& GraphSetTable::At(int index) {
    // Checked before the cast, since an index below `first` would wrap to a huge size_t.
    if (!Contains(index)) throw vb::VbError(vb::VbErrSubscript);
    return records[static_cast<std::size_t>(index - first)];
}

const GraphSetRecord& GraphSetTable::At(int index) const {
    if (!Contains(index)) throw vb::VbError(vb::VbErrSubscript);
    return records[static_cast<std::size_t>(index - first)];
}

bool ModelGraphSlot(std::int16_t type, std::int16_t subKind, std::int16_t& slot) {
    // The sub-kind limit keeps slots unique: type 10 with sub-kind 10 would give 10, the slot of
    // type 11 with sub-kind 0.
    if (type < 10 || type > 25 || subKind < 0 || subKind > 9) return false;
    slot = static_cast<std::int16_t>((type - 10) * 10 + subKind);
    return true;
}

void InitRememberedGraphSettings() {
    ModelGraphSet.first = kModelGraphSetFirst;
    ModelGraphSet.records.assign(kModelGraphSetLast - kModelGraphSetFirst + 1, InitialGraphSetRecord());
    SpecialGraphSet.first = 0;
    SpecialGraphSet.records.clear();
}

void ResizeSpecialGraphSet(int n) {
    SpecialGraphSet.first = 0;
    // A smaller n drops the records at the end, and growing can move them all, so references from
    // At() must not be kept across this call.
    SpecialGraphSet.records.resize(static_cast<std::size_t>(n < 0 ? 0 : n), InitialGraphSetRecord());
}

bool ChooseGraphSettingsSlot(std::int16_t special, std::int16_t type, std::int16_t subKind,
                             std::int16_t specialEntryIndex, std::int16_t& slot) {
    if (special == 0) {
        std::int16_t s = 0;
        if (!ModelGraphSlot(type, subKind, s) || !ModelGraphSet.Contains(s)) return false;
        slot = s;
        return true;
    }
    // Entries count from 1; entry 0 gives -1, which Contains() rejects.
    const int s = specialEntryIndex - 1;
    if (!SpecialGraphSet.Contains(s)) return false;
    slot = static_cast<std::int16_t>(s);
    return true;
}

GraphSetTable& PersistentGraphSet(std::int16_t special) { return special == 0 ? ModelGraphSet : SpecialGraphSet; }

void ResetGraphSettings() {
    ModelGraphSet = GraphSetTable{};
    SpecialGraphSet = GraphSetTable{};
    AxGraphSet = GraphSetTable{};
}

}  // namespace twr::graph
