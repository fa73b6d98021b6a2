// What the graph window learns of the connected amplifier before it offers signals by name: the
// digital signal lists of the model (and of each axis kind and special data set in multi-axis
// use), the analog data codes the amplifier's monitor offers with the analog tables built from
// them, and the TAB-field helper of the window's texts. GUI thread only.
#pragma once
#include <cstdint>
#include <string>

#include "graph/signal_tables.h"

struct IDispTsSvCommunication;

namespace twr::graph {

// Field n (from 1) of a TAB-separated text, trimmed; empty when there is none. The text gets a
// TAB appended (the caller's variable keeps it).
std::string SplitTabField(std::string& text, std::int16_t n);

// A digital signal map file (9-byte records: name 5, decimal code 2, 2 not read) into a list,
// packed: a record whose name and code are both blank leaves no entry; the position text is the
// record's index (from 0) as two hexadecimal digits. Returns the entries filled; a file of more
// than 256 used records raises VbError 9 at the first that does not fit (the earlier ones stay).
int LoadDigitalSignalMap(const std::string& path, DigSigTable& list);

// Looks `name` up in the model's two digital signal map files (list 1, then list 2): -1 with the
// 1-based record number, its code and its list (1 or 2) of the record found. In list 1 a later
// record of the name replaces an earlier one; a record of list 2 counts only while the name was
// found nowhere before. 0 with the outputs unchanged when the name is in no record, in both
// lists or twice in list 2 ("0039" after a run-time error).
std::int16_t FindGraphSignalByName(std::int32_t& recordNumber, std::int16_t& code, std::int16_t& table,
                                   const std::string& name);

// The digital lists of the model (and, in multi-axis mode, of the axis kinds and special sets);
// -1, or 0 after "0039".
std::int16_t LoadSignalTables();

// The analog data codes of the amplifier's monitor on `comm` (numbered from `first`) and the
// analog tables; -1, or 0 after the result checker's or "0039"'s report. Sets AnalogCodeCount.
std::int16_t ReadAnalogDataCodes(IDispTsSvCommunication* comm, std::int16_t first);

}  // namespace twr::graph
