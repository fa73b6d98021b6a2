// A library with a data section shared by every process that loads it, as the inverter stack's
// libraries keep theirs: attached when loaded, detached when unloaded.
#include <cstdint>

#include "platform/named/named.h"

namespace {
std::uint32_t* sectionWord = nullptr;

__attribute__((constructor)) void AttachSection() {
    sectionWord = static_cast<std::uint32_t*>(twr::named::SharedDataSection::Attach("TestSectionLibrary", 4));
}

__attribute__((destructor)) void DetachSection() { twr::named::SharedDataSection::Detach("TestSectionLibrary"); }
}  // namespace

extern "C" std::uint32_t* TestSectionWord() { return sectionWord; }
