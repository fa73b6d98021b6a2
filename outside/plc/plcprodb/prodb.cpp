// The product database: DBOpen reads the catalogue of the installation and narrows it by language,
// maker and unit class; DBExtract selects with the filter form; DBSort orders the selection; the
// reads hand out one VARIANT per field (VT_BSTR for a text, VT_I4 for a number).
#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "outside/plc/abi/plc_library_abi.h"
#include "outside/plc/install.h"
#include "outside/plc/plcprodb/catalogue.h"
#include "outside/plc/plcprodb/plcprodb.h"
#include "platform/com/oleauto.h"
#include "platform/registry/registry.h"
#include "platform/text/utf.h"

// Each entry of the list becomes an exported declaration with C linkage. A definition below that
// repeats a declared signature takes its linkage and visibility from here, so it states neither.
#define PLC_PRODB_ENTRY(name, words, args) extern "C" __attribute__((visibility("default"))) int32_t name args;
#include "outside/plc/abi/plc_prodb_entries.def"
#undef PLC_PRODB_ENTRY

namespace twr::plc::prodb {
namespace {

constexpr const char* kCatalogueFile = "products.json";

// The field names and types one DBExtract handed out, owned until DBFieldInformationRelease.
struct FieldArrays {
    // The caller gets pointers into both vectors, so neither may grow once handed out. The strings
    // come from strdup, hence the free in the destructor.
    std::vector<char*> names;
    std::vector<std::int32_t> types;
    ~FieldArrays() {
        for (char* n : names) std::free(n);
    }
};

// The state behind one handle, guarded by `lock`. `selection` holds indexes into
// `catalogue.units`, so it must be dropped whenever the catalogue is replaced. `handedOut`
// outlives closing and reopening; its arrays go with their release or with the instance.
struct Instance {
    std::mutex lock;
    bool open = false;
    Catalogue catalogue;  // narrowed by DBOpen
    bool extracted = false;
    std::vector<std::size_t> selection;  // units of the catalogue, in reading order
    std::size_t next = 0;                // the next record a DBReadNext gives
    std::vector<std::unique_ptr<FieldArrays>> handedOut;
};

// Guards the map and `lastHandle`. Find gives it up before the caller takes an instance's own
// lock, so a slow DBOpen on one handle does not hold up calls on others.
std::mutex instancesLock;
std::map<std::uint32_t, std::shared_ptr<Instance>> instances;
std::uint32_t lastHandle = 0;

// Returns a shared owner, so an instance deleted by another thread lives on until the call using
// it ends.
std::shared_ptr<Instance> Find(PLC_H handle) {
    std::lock_guard<std::mutex> g(instancesLock);
    const auto it = instances.find(handle);
    return it == instances.end() ? nullptr : it->second;
}

// The catalogue in the installation's "ProductDataBase/" (the registry's "InstallPath").
std::string CataloguePath() {
    std::string install;
    // Without a usable "InstallPath" the path is empty and cannot be opened, which DBOpen reports
    // as PLC_PRODB_CATALOGUE.
    if (reg::GetString(reg::Hive::LocalMachine, kPlcCurrentVersionKey, "InstallPath", install) != ERROR_SUCCESS ||
        install.empty())
        return {};
    return (std::filesystem::path(install) / "ProductDataBase" / kCatalogueFile).string();
}

std::string Narrow(PLC_WS text) { return text ? text::Utf16ToUtf8(text) : std::string(); }

// `values` must have room for one initialised VARIANT per catalogue field. Reading past the end
// does not move the position, so it keeps giving PLC_PRODB_END, as an empty selection does even
// for the first read.
int32_t Read(PLC_H handle, PLC_P values, bool first) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    if (!values) return PLC_PRODB_ARGUMENT;
    if (!in->open) return PLC_PRODB_NOT_OPEN;
    if (!in->extracted) return PLC_PRODB_NO_SELECTION;
    if (first) in->next = 0;
    if (in->next >= in->selection.size()) return PLC_PRODB_END;
    const auto& unit = in->catalogue.units[in->selection[in->next]];
    auto* out = static_cast<VARIANT*>(values);
    // Every value is made first, so a failed allocation leaves the caller's array as it was.
    std::vector<VARIANT> made(unit.size());
    for (std::size_t k = 0; k < unit.size(); ++k) {
        VariantInit(&made[k]);
        if (const auto* text = std::get_if<std::string>(&unit[k])) {
            const std::u16string wide = text::Utf8ToUtf16(*text);
            made[k].vt = VT_BSTR;
            made[k].bstrVal = SysAllocString(reinterpret_cast<const OLECHAR*>(wide.c_str()));
            if (!made[k].bstrVal) {
                // Entries not reached yet are zeroed by the vector, which is VT_EMPTY, so clearing
                // all of them is valid.
                for (auto& m : made) VariantClear(&m);
                return PLC_PRODB_ARGUMENT;
            }
        } else {
            made[k].vt = VT_I4;
            made[k].lVal = std::get<std::int32_t>(unit[k]);
        }
    }
    for (std::size_t k = 0; k < unit.size(); ++k) {
        // Frees what the slot still holds, such as the BSTR of the previous record when the caller
        // reuses its array. The plain copy then passes ownership of the new BSTR to the caller, so
        // `made` is not cleared afterwards.
        VariantClear(&out[k]);
        out[k] = made[k];
    }
    // Advanced only on success, so a failed read can be repeated for the same record.
    ++in->next;
    return 0;
}

}  // namespace
}  // namespace twr::plc::prodb

using namespace twr::plc::prodb;
namespace text = twr::text;

extern "C" __attribute__((visibility("default"))) int32_t ObjectNew(void) {
    std::lock_guard<std::mutex> g(instancesLock);
    // After 4294967295 the counter wraps to 0, which is skipped, as are handles still in use.
    do ++lastHandle;
    while (lastHandle == 0 || instances.count(lastHandle));
    instances[lastHandle] = std::make_shared<Instance>();
    return static_cast<int32_t>(lastHandle);
}

// Drops the map's reference only. Once the last one goes, field arrays not yet released are freed
// too, and the caller's pointers to them end with it.
extern "C" __attribute__((visibility("default"))) int32_t ObjectDelete(PLC_H handle) {
    std::lock_guard<std::mutex> g(instancesLock);
    return instances.erase(handle) ? 0 : PLC_PRODB_ARGUMENT;
}

int32_t DBOpen(PLC_H handle, PLC_WS language, PLC_WS maker, PLC_WS unitClass) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    Catalogue all;
    std::string error;
    // Loaded before the instance is touched, so a failure keeps an earlier open catalogue and its
    // selection.
    if (!LoadCatalogue(CataloguePath(), all, error)) return PLC_PRODB_CATALOGUE;
    // An empty or missing text does not narrow.
    const std::pair<const char*, std::string> filters[] = {
        {"Language", Narrow(language)}, {"Maker", Narrow(maker)}, {"Class", Narrow(unitClass)}};
    Catalogue narrowed;
    narrowed.fields = all.fields;
    for (auto& unit : all.units) {
        bool keep = true;
        for (const auto& [field, wanted] : filters) {
            const int at = all.FieldIndex(field);
            // A filter whose field the catalogue does not have is ignored.
            if (wanted.empty() || at < 0) continue;
            const auto* value = std::get_if<std::string>(&unit[static_cast<std::size_t>(at)]);
            // Letter case is ignored here, while DBExtract compares texts exactly. A filter on a
            // number field has no text to match and drops the unit.
            keep = keep && value && strcasecmp(value->c_str(), wanted.c_str()) == 0;
        }
        if (keep) narrowed.units.push_back(std::move(unit));
    }
    in->catalogue = std::move(narrowed);
    in->open = true;
    in->extracted = false;
    // The old indexes refer to the replaced catalogue. `next` can stay, since reads are refused
    // until DBExtract resets it.
    in->selection.clear();
    return 0;
}

// Field arrays handed out earlier stay valid and can still be released after closing.
int32_t DBClose(PLC_H handle) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    if (!in->open) return PLC_PRODB_NOT_OPEN;
    in->open = false;
    in->extracted = false;
    in->selection.clear();
    in->catalogue = Catalogue{};
    return 0;
}

// Unlike DBClose, succeeds when nothing is open. The handle remains usable for another DBOpen
// until ObjectDelete.
int32_t DBTerminate(PLC_H handle) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    in->open = false;
    in->extracted = false;
    in->selection.clear();
    in->catalogue = Catalogue{};
    return 0;
}

// The previous selection is replaced only after the last step that returns an error. Each
// successful call hands out a new pair of arrays, to be released separately even if the selection
// is not read.
int32_t DBExtract(PLC_H handle, PLC_WS selection, PLC_IP count, PlcFieldInformation* information) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    if (!selection || !count || !information) return PLC_PRODB_ARGUMENT;
    if (!in->open) return PLC_PRODB_NOT_OPEN;
    std::vector<Condition> conditions;
    switch (ParseSelection(text::Utf16ToUtf8(selection), in->catalogue, conditions)) {
    case ParseResult::Ok: break;
    case ParseResult::Malformed: return PLC_PRODB_SELECTION;
    case ParseResult::UnknownField: return PLC_PRODB_FIELD;
    }
    std::vector<std::size_t> chosen;
    for (std::size_t u = 0; u < in->catalogue.units.size(); ++u) {
        const auto& unit = in->catalogue.units[u];
        // With no conditions this holds for every unit, so an empty text selects all. The values
        // have the field's type, so the comparison is between like alternatives.
        if (std::all_of(conditions.begin(), conditions.end(),
                        [&](const Condition& c) { return unit[static_cast<std::size_t>(c.field)] == c.value; }))
            chosen.push_back(u);
    }
    auto arrays = std::make_unique<FieldArrays>();
    // Room for one entry at least: the arrays of a catalogue without fields are still arrays the
    // release can tell by their address.
    arrays->names.reserve(in->catalogue.fields.size() + 1);
    // With the room reserved, the additions below cannot reallocate, so a duplicated name passes
    // to its owner without fail.
    arrays->types.reserve(in->catalogue.fields.size() + 1);
    for (const auto& f : in->catalogue.fields) {
        char* name = strdup(f.name.c_str());
        if (!name) return PLC_PRODB_ARGUMENT;
        arrays->names.push_back(name);
        arrays->types.push_back(f.type == FieldType::Text ? VT_BSTR : VT_I4);
    }
    information->fieldCount = static_cast<std::int32_t>(arrays->names.size());
    information->fieldNames = arrays->names.data();
    information->fieldTypes = arrays->types.data();
    // Moves only the owning pointer; the vectors stay where they are, so the addresses just given
    // out remain valid.
    in->handedOut.push_back(std::move(arrays));
    *count = static_cast<std::int32_t>(chosen.size());
    in->selection = std::move(chosen);
    in->extracted = true;
    in->next = 0;
    return 0;
}

int32_t DBFieldInformationRelease(PLC_H handle, PlcFieldInformation* information) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    if (!information) return PLC_PRODB_ARGUMENT;
    // The arrays are recognised by the address of the names, so the caller must pass back the
    // pointer it was given. Clearing it below makes a second release with the same structure fail
    // with PLC_PRODB_ARGUMENT.
    const auto it = std::find_if(in->handedOut.begin(), in->handedOut.end(), [&](const auto& a) {
        return information->fieldNames && a->names.data() == information->fieldNames;
    });
    if (it == in->handedOut.end()) return PLC_PRODB_ARGUMENT;
    in->handedOut.erase(it);
    information->fieldCount = 0;
    information->fieldNames = nullptr;
    information->fieldTypes = nullptr;
    return 0;
}

int32_t DBSort(PLC_H handle, PLC_WS key, PLC_I direction) {
    const auto in = Find(handle);
    if (!in) return PLC_PRODB_ARGUMENT;
    std::lock_guard<std::mutex> g(in->lock);
    if (!key || (direction != 0 && direction != 1)) return PLC_PRODB_ARGUMENT;
    if (!in->open) return PLC_PRODB_NOT_OPEN;
    if (!in->extracted) return PLC_PRODB_NO_SELECTION;
    const int field = in->catalogue.FieldIndex(text::Utf16ToUtf8(key));
    if (field < 0) return PLC_PRODB_FIELD;
    const auto& units = in->catalogue.units;
    const auto at = static_cast<std::size_t>(field);
    // Equal keys keep their order, so sorting by "Class" and then by "Maker" gives makers in order
    // with classes ordered within each. Descending (1) swaps the operands instead of reversing the
    // result, which keeps ties stable too. Numbers compare by value, 9 before 10; texts compare by
    // character code, "B" before "a".
    std::stable_sort(in->selection.begin(), in->selection.end(), [&](std::size_t a, std::size_t b) {
        return direction == 0 ? units[a][at] < units[b][at] : units[b][at] < units[a][at];
    });
    // The old position means nothing in the new order, so reading starts over.
    in->next = 0;
    return 0;
}

int32_t DBReadFirst(PLC_H handle, PLC_P values) { return Read(handle, values, true); }

// After DBExtract or DBSort this gives the first record, so DBReadFirst is needed only to rewind.
int32_t DBReadNext(PLC_H handle, PLC_P values) { return Read(handle, values, false); }
