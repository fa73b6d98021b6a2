// The code converter binding of one owner: the converter library loaded twice at creation, as its
// general module ("CodeGeneratorName" with "2" inserted) and its KD module (with "KD2"), each with
// its own instance (ObjectNew). Open and OpenTransLDR choose the module by the CPU family (type AND
// 0xF00; 0x200 is the KD family) and forget every resolved entry when no type was opened yet or
// the family changes; every other entry works on the module and instance chosen last, resolved by
// name on first use and cached. Each operation has the entry's name and its arguments after the
// instance (outside/plc/abi/plc_conv_entries.def) and answers the entry's result unchanged; with no
// module chosen, the chosen module not loaded, or an entry the module does not export, it calls
// nothing and answers 0x04000004. The cache is also forgotten whenever the chosen module is not the
// one its addresses came from (a failed Open for the other family leaves the opened type as it
// was, but resolved Open on the other module).
//
// The KD module is looked for in "CodeGenerator/" of the install folder, or in
// "CodeServer/CodeGenerator/Rlease/" when the registry value "UseCodeServerFolder" (DWORD under
// the CodeGenerator key, default 0) is not 0.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <type_traits>

#include "outside/plc/abi/plc_library_abi.h"
#include "plc_middleware/outside_library.h"

namespace twr::plcmw {

// The KD module's other folder, chosen by "UseCodeServerFolder".
inline constexpr const char* kCodeServerFolder = "CodeServer/CodeGenerator/Rlease/";

class ConverterBinding {
    enum EntryIndex : std::size_t {
#define PLC_CONV_ENTRY(name, words, args) k##name,
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY
        kEntryCount
    };

public:
    ConverterBinding();
    ~ConverterBinding();
    ConverterBinding(const ConverterBinding&) = delete;
    ConverterBinding& operator=(const ConverterBinding&) = delete;

    // One operation per entry, its arguments those after the instance. ObjectNew and ObjectDelete
    // are the binding's own (they answer 0x04000004 here).
#define PLC_CONV_ENTRY(name, words, args)                               \
    template <typename... A>                                            \
    std::int32_t name(A... arguments) {                                 \
        return Call<PlcConv_##name##_Fn>(k##name, #name, arguments...); \
    }
#include "outside/plc/abi/plc_conv_entries.def"
#undef PLC_CONV_ENTRY

    // The CPU type of the last successful Open or OpenTransLDR (0: none yet).
    std::int32_t OpenedType() const { return openedType_; }
    // Whether the KD module is the one chosen last.
    bool KdCurrent() const { return current_ == &kd_; }
    bool GeneralLoaded() const { return general_.IsLoaded(); }
    bool KdLoaded() const { return kd_.IsLoaded(); }
    const std::string& KdPath() const { return kd_.Path(); }

private:
    // Chooses the module for `cpuType` and forgets the cache on a family change: false when the
    // chosen module is not loaded.
    bool ChooseFor(std::int32_t cpuType);

    template <typename Fn, typename... A>
    std::int32_t Call(std::size_t index, const char* name, A... arguments) {
        if (index == kObjectNew || index == kObjectDelete) return PLC_CONV_NOT_LOADED;
        const bool opening = index == kOpen || index == kOpenTransLDR;
        std::int32_t type = 0;
        if (opening) {
            if constexpr (sizeof...(A) > 0) type = CpuTypeOf(arguments...);
            if (!ChooseFor(type)) return PLC_CONV_NOT_LOADED;
        }
        if (current_ == nullptr) return PLC_CONV_NOT_LOADED;
        void* address = cache_[index].Get(*current_, name);
        if (address == nullptr) return PLC_CONV_NOT_LOADED;  // never a call to an entry the module lacks
        const std::int32_t result = reinterpret_cast<Fn>(address)(currentInstance_, arguments...);
        if (opening && result == 0) openedType_ = type;
        return result;
    }
    // The CPU type, the first argument of Open and OpenTransLDR.
    template <typename T, typename... R>
    static std::int32_t CpuTypeOf(T first, R...) {
        if constexpr (std::is_integral_v<T>) {
            return static_cast<std::int32_t>(first);
        } else {
            return 0;
        }
    }
    void Forget();

    OutsideLibrary general_{OutsideLibraryKind::CodeGenerator};
    OutsideLibrary kd_;
    std::uint32_t generalInstance_ = 0;
    std::uint32_t kdInstance_ = 0;
    OutsideLibrary* current_ = nullptr;
    const OutsideLibrary* cachedFrom_ = nullptr;  // the module the cached addresses belong to
    std::uint32_t currentInstance_ = 0;
    std::int32_t openedType_ = 0;
    std::array<EntryCache, kEntryCount> cache_;
};

}  // namespace twr::plcmw
