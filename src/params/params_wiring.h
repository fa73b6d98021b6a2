// Wires the parameter model into the layers below it: the start-up's reset of the definition
// cache and the communication layer's word conversions of the host route.
#pragma once

namespace twr::params {

// Sets the start-up hook that marks the definition cache stale and the host route's word
// conversions (WordToParamText, ParamTextToWord), keeping hooks set before.
void WireParamHooks();

}  // namespace twr::params
