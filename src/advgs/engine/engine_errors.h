// How the search engine's routines report a run-time failure: message "0039" with the error's
// number as its detail text.
#pragma once
#include <functional>

namespace twr::advgs {

void ShowEngineFailure(int number);
// Runs `step`; a run-time error is shown with ShowEngineFailure and gives false.
bool RunEngineStep(const std::function<void()>& step);

}  // namespace twr::advgs
