#include "app/selection_state.h"

namespace twr::app {

SelectionState selectionState;

void ResetSelectionState() { selectionState = {}; }

}  // namespace twr::app
