// For tests only: replace one math-library entry by a function (to drive a caller's failure path
// with a chosen status), count the calls of an entry and the opens of the library, and reset.
// The program never includes this header.
#pragma once
#include "app/kinemath_binding.h"

namespace twr::kinemath::test {

// Calls of `id` go to `f` (nullptr: back to the library's entry) until the next reset.
void ReplaceEntryAddress(EntryId id, void* f);
template <EntryId id>
void ReplaceEntry(typename EntryTraits<id>::Fn* f) {
    ReplaceEntryAddress(id, reinterpret_cast<void*>(f));
}

// Calls the binding made of `id` (to the library or a replacement) since the last reset.
int Calls(EntryId id);
// Times the library was opened since the last reset.
int Opens();

// Everything back: the library closed, no replacement, counters 0.
inline void Reset() { ResetBinding(); }

}  // namespace twr::kinemath::test
