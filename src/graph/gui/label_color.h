// A channel's caption is painted in its curve's colour so the two are read together; a colour
// too dark for the window's black frame (pure red, blue) is lightened just enough to be read, and
// one too light for a white frame darkened, keeping its hue.
#pragma once
#include "platform/forms/twips.h"

namespace twr::graph {

// `color` itself where it stands apart from `background` by at least 65 in CIE lightness (0 black
// to 100 white), else `color` mixed towards white (on a dark background) or black (on a light one)
// in steps of one twentieth until it does.
forms::VbColor ReadableOn(forms::VbColor color, forms::VbColor background);

}  // namespace twr::graph
