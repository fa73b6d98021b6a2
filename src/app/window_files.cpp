#include "app/window_files.h"

#include <map>

namespace twr::app {

namespace {
std::map<std::int16_t, WindowFileOperations>& Registry() {
    static std::map<std::int16_t, WindowFileOperations> registry;
    return registry;
}
}  // namespace

void RegisterWindowFileOperations(std::int16_t windowKind, WindowFileOperations operations) {
    Registry()[windowKind] = std::move(operations);
}

const WindowFileOperations* FindWindowFileOperations(std::int16_t windowKind) {
    const auto it = Registry().find(windowKind);
    return it == Registry().end() ? nullptr : &it->second;
}

void ResetWindowFileOperations() { Registry().clear(); }

}  // namespace twr::app
