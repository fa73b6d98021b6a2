/*
 * Keeps the installed tuning window as a pointer it does not own, and the hook table, built at
 * first use.
 */
#include "tuning/window_host.h"

namespace twr::tuning {

namespace {
TuningWindowHost* installedHost = nullptr;
}  // namespace

TuningWindowHost* TuningHost() { return installedHost; }
void SetTuningHost(TuningWindowHost* host) { installedHost = host; }

struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::tuning
