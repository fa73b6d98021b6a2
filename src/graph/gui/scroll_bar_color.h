// Scroll bars painted in a colour of their own: the graph window and the torque characteristic
// window register their time scroll bars in cyan while they are loaded. Each window keeps its
// own registry; the forms layer's scroll bar carries the colour, so no window procedure is
// replaced.
#pragma once
#include "platform/forms/twips.h"

namespace twr::forms {
class Form;
class ScrollBar;
}  // namespace twr::forms

namespace twr::graph {

// Starts a new registry for the window (its bars registered before get their system colours
// back); other windows' registries stay.
void InstallScrollBarColor(forms::Form& window);
// The bar of the window is painted in the colour from now on; a bar registered already keeps its
// first colour. Nothing for a window without an installed registry.
void AddScrollBarColor(forms::Form& window, forms::ScrollBar& bar, forms::VbColor color);
// The window's registered bars get their system colours back; its registry is removed.
void RemoveScrollBarColor(forms::Form& window);
// Every window's registry removed (the folder's state reset).
void RemoveEveryScrollBarColor();
// Bars registered now for the window, and for every window (tests).
int ScrollBarColorCount(const forms::Form& window);
int ScrollBarColorCount();

}  // namespace twr::graph
