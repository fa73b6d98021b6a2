// The answers of the amplifier's queries about its last recording, as the graph window's re-read
// decodes them: digital signal codes to positions in the standard digital lists, the trigger
// position digit, and the sampling time from the period values and the sampling setting. Also
// the trace hook of the graph procedures. Without Qt; GUI thread only.
#pragma once
#include <cstdint>
#include <string>

namespace twr::graph {

// The position of the first entry of digital list 1 (standard set) whose code text, read as
// hexadecimal, equals `code`; -1 when none does.
std::int16_t FindDigList1Index(std::int32_t code);
// The same search in digital list 2: 1000 + the position, or -1.
std::int16_t FindDigList2Index(std::int32_t code);

// The trigger position in percent from a trigger answer: (10 - (p + 1)) x 10, p the decimal
// digit of its first character (0 for anything else).
std::int16_t RereadTriggerPosition(const std::string& answer);

// The sampling setting of a four-digit answer, an unsigned 16-bit number (0 to 65535); a text
// that is not four hexadecimal digits reads as far as it goes.
std::int32_t RereadSamplingSetting(const std::string& answer);

// The time between two samples of the recording (ms): setting x factor + offset, the period
// factor and offset as the period values give them. Not above 0 means no usable recording.
inline double RereadSamplingTime(std::int32_t setting, double factor, double offset) {
    return setting * factor + offset;
}

// The trace hook of the graph procedures: it keeps nothing of the text and level it is given.
void GraphNoOp(const std::string& text, std::int16_t level);

}  // namespace twr::graph
