#pragma once
// A flag set for as long as a scope runs and cleared however it is left (a return, a run-time
// error): how a timer tick or an event handler keeps a second call from running inside the first.

namespace twr::vb {

class FlagHeld {
public:
    explicit FlagHeld(bool& flag) : flag_(flag) { flag_ = true; }
    ~FlagHeld() { flag_ = false; }
    FlagHeld(const FlagHeld&) = delete;
    FlagHeld& operator=(const FlagHeld&) = delete;

private:
    bool& flag_;
};

}  // namespace twr::vb
