#include "tuning/analyzer_result.h"

namespace twr::tuning {

AnalyzerResultState analyzerResult;

void ResetAnalyzerResult() { analyzerResult = {}; }

}  // namespace twr::tuning
