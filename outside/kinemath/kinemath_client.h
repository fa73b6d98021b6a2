// Binding the servo math library's entries by name, as every caller in the program does. The
// library is looked for in $TWR_KINEMATH (a full path), beside the program (../lib), in the
// build tree, and finally by the loader's own search. A library that cannot be loaded raises
// run-time error 53, an entry it does not have error 453; the caller's error report shows it.
#pragma once
#include <string>

namespace twr::kinemath {

// The address of the entry; raises VbError when the library or the entry is missing.
void* Entry(const std::string& name);

template <class F>
F* EntryAs(const std::string& name) {
    return reinterpret_cast<F*>(Entry(name));
}

// Unloads the library so that the next call loads it again (tests).
void ResetKinemath();

}  // namespace twr::kinemath
