// Scroll bars painted in a colour of their own: the graph window registers its time scroll bar
// in cyan while it is loaded. One window at a time uses it; the forms layer's scroll bar carries
// the colour, so no window procedure is replaced.
#pragma once
#include "platform/forms/twips.h"

namespace twr::forms {
class Form;
class ScrollBar;
}  // namespace twr::forms

namespace twr::graph {

// Starts a new registry for the window (an earlier one's bars get their system colours back).
void InstallScrollBarColor(forms::Form& window);
// The bar is painted in the colour from now on.
void AddScrollBarColor(forms::ScrollBar& bar, forms::VbColor color);
// Every registered bar gets its system colour back; the registry is emptied.
void RemoveScrollBarColor();
// Bars registered now (tests).
int ScrollBarColorCount();

}  // namespace twr::graph
