#include "plc_middleware/converter_binding.h"

#include "plc_middleware/registry_values.h"

namespace twr::plcmw {

namespace {

const char* KdFolder() {
    std::int32_t use = 0;
    if (ReadRegistryDword(std::string(kBaseKey) + "\\CodeGenerator", "UseCodeServerFolder", use) != 0) use = 0;
    return use != 0 ? kCodeServerFolder : LocationOf(OutsideLibraryKind::CodeGeneratorKD).componentFolder;
}

// Loads the module and makes its instance (0 when it is not loaded or ObjectNew is missing).
std::uint32_t LoadWithInstance(OutsideLibrary& library) {
    if (library.Load() != 0) return 0;
    auto objectNew = reinterpret_cast<PlcConv_ObjectNew_Fn>(library.Resolve("ObjectNew"));
    return objectNew ? static_cast<std::uint32_t>(objectNew()) : 0;
}

void DeleteAndUnload(OutsideLibrary& library, std::uint32_t instance) {
    if (!library.IsLoaded()) return;
    if (auto objectDelete = reinterpret_cast<PlcConv_ObjectDelete_Fn>(library.Resolve("ObjectDelete")))
        objectDelete(instance);
    library.Unload();
}

}  // namespace

ConverterBinding::ConverterBinding() : kd_(OutsideLibraryKind::CodeGeneratorKD, KdFolder()) {
    generalInstance_ = LoadWithInstance(general_);
    kdInstance_ = LoadWithInstance(kd_);
}

ConverterBinding::~ConverterBinding() {
    if (current_ != nullptr && current_->IsLoaded()) Close();
    Forget();
    current_ = nullptr;
    DeleteAndUnload(general_, generalInstance_);
    DeleteAndUnload(kd_, kdInstance_);
}

bool ConverterBinding::ChooseFor(std::int32_t cpuType) {
    const bool kd = (cpuType & 0xF00) == 0x200;
    current_ = kd ? &kd_ : &general_;
    currentInstance_ = kd ? kdInstance_ : generalInstance_;
    if (!current_->IsLoaded()) return false;
    if (openedType_ == 0 || (openedType_ & 0xF00) != (cpuType & 0xF00) || cachedFrom_ != current_) Forget();
    cachedFrom_ = current_;
    return true;
}

void ConverterBinding::Forget() {
    for (EntryCache& entry : cache_) entry.Forget();
}

}  // namespace twr::plcmw
