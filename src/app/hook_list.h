// The pieces every folder's hooks are made of: a hook that several folders fill (each folder's
// Wire() adds its part; a call runs the parts in the order added), and the one log line an empty
// hook writes when it is called, naming itself, instead of being skipped in silence.
#pragma once
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace twr::app {

// Writes "hook <name> is empty" to the program's log.
void LogEmptyHook(const char* name);

template <typename... Args>
class HookList {
public:
    using Part = std::function<void(Args...)>;
    void Add(Part part) { parts_.push_back(std::move(part)); }
    bool empty() const { return parts_.empty(); }
    void clear() { parts_.clear(); }
    // Runs every part; with none, logs the hook's name.
    void Run(const char* name, Args... args) const {
        if (parts_.empty()) LogEmptyHook(name);
        for (const Part& part : parts_) part(args...);
    }

private:
    std::vector<Part> parts_;
};

// Calls a single hook, or logs its name when it is empty and returns `fallback`.
template <typename R, typename... Params, typename... Args>
R CallHook(const std::function<R(Params...)>& hook, const char* name, R fallback, Args&&... args) {
    if (!hook) {
        LogEmptyHook(name);
        return fallback;
    }
    return hook(std::forward<Args>(args)...);
}

template <typename... Params, typename... Args>
void CallHook(const std::function<void(Params...)>& hook, const char* name, Args&&... args) {
    if (!hook) {
        LogEmptyHook(name);
        return;
    }
    hook(std::forward<Args>(args)...);
}

}  // namespace twr::app
