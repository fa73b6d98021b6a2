// What the robust compensation's parameter window and its on/off confirmation write: the cells
// each shows and the writes behind them, prepared once from the results the tuning window holds
// when the cells are filled, and carried out in their order at the click. What a window shows is
// what it writes. Qt-free; GUI thread only.
#pragma once
#include <array>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

namespace twr::tuning {

// The text a cell shows while it has nothing to write.
inline constexpr const char* kRobustNoValue = "----";

// One write: the group text ("4" PE, "1" PB), the numbers and their value texts, with "." as the
// decimal separator whatever the locale.
struct RobustWrite {
    std::string group;
    std::vector<std::string> numbers;
    std::vector<std::string> values;
};

// PG2 (PB08) as written: the whole part of the gain kept within 1 .. 1000.
std::string RobustPg2Text(double pg2);
// VIC (PB10) as written: kept within 0.1 .. 1000 and cut to one decimal, "." as separator and no
// trailing zero (20 gives "20", 20.57 "20.5").
std::string RobustVicText(double vic);
// The number in robust_para_VIC (as the computation wrote it, in the locale's form); false when it
// holds none.
bool RobustParaVic(double& vic);

// The parameter window (PE27 to PE33, with PB08 and PB10 while the compensation is on).
struct RobustParamPlan {
    std::array<std::string, 7> peCells;  // PE27 .. PE33
    std::string pg2Cell, vicCell;        // PB08, PB10 in the locale's form
    bool writeEnabled = false;
    std::vector<RobustWrite> writes;  // empty in the list mode
};
// The cells and writes from the results now. `pbRows`: the PB rows are shown (and written);
// `noResult`: the file mode without a file (every PE cell "----", and in the write mode the PB
// cells and no write). A row to write that shows "----" disables the write.
RobustParamPlan MakeRobustParamPlan(bool writeMode, bool pbRows, bool noResult);

// The on/off confirmation: PE17 with its switch digit, PB08 and PB10, and PE27 to PE33 when
// switching on.
struct RobustSwitchPlan {
    bool on = false;
    // A value of PE17 was read: only then is anything prepared and written.
    bool ready = false;
    std::string pe17Text;
    std::string pg2Cell, vicCell;        // in the locale's form
    std::array<std::string, 7> peCells;  // shown when switching on
    std::vector<RobustWrite> writes;
    // The write after whose success the compensation is in the new state (PE17).
    std::size_t stateWrite = 0;
};
// The plan for switching to `on` from PE17 as read (`pe17Read` empty after a failed read: nothing
// is prepared).
RobustSwitchPlan MakeRobustSwitchPlan(bool on, const std::string& pe17Read);
// PE17 with its switch digit (the third character) set for `on`.
std::string RobustPe17Text(const std::string& read, bool on);

// Carries out `writes` in their order. -1 and warnings count as written; a failing code goes to
// the result checker (keepOnline 0) and ends the run, as does 0 (an error the write reported). `afterWrite(i)`
// runs after each successful write i. True when every write was made.
bool RunRobustWrites(const std::vector<RobustWrite>& writes, const std::function<void(std::size_t)>& afterWrite = {});
// As above, the compensation's state set to the plan's after its PE17 write succeeded.
bool RunRobustSwitch(const RobustSwitchPlan& plan);

}  // namespace twr::tuning
