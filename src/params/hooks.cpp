/*
 * Holds the parameter folder's single Hooks object, created on first use.
 */
#include "params/hooks.h"

namespace twr::params {

// The function hides the struct's name, hence the word struct.
struct Hooks& Hooks() {
    static struct Hooks hooks;
    return hooks;
}

}  // namespace twr::params
