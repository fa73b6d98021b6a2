#include "app/start_state.h"

namespace twr::app {

StartState startState;

void ResetStartState() { startState = {}; }

}  // namespace twr::app
