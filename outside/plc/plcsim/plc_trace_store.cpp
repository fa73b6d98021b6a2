// The PLC's traces and data logging (plc_stores.h): trace conditions and results by kind, drive and
// file in the trace block layout, the five places where a trace is registered and runs (one per
// kind, and the general trace), and the 11 data-logging settings that append the devices they name
// to their logging files. Both sample at the end of every scan in RUN.
#include <algorithm>

#include "outside/plc/model/le_bytes.h"
#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

using namespace protocol;

namespace {

// A trace result and a logging file stay below one reply.
constexpr std::size_t kMaxTraceBytes = kMaxPayload - 1024;
// The device blocks of a condition or a setting: 8 bytes each {u8 device code, u8 0, u32 number,
// u16 words}.
constexpr std::size_t kBlockEntry = 8;

bool PlcTraceStoreBytes(Reader& in, std::size_t n, std::vector<std::uint8_t>& bytes) {
    if (in.Left() < n) return false;
    bytes.resize(n);
    for (auto& b : bytes) {
        std::uint32_t v = 0;
        in.U8(v);
        b = static_cast<std::uint8_t>(v);
    }
    return true;
}

// {u8 kind, u32 drive, u8 n, n name bytes}.
bool TraceFile(Reader& in, std::uint32_t& kind, std::uint32_t& drive, std::string& name) {
    return in.U8(kind) && in.U32(drive) && in.Text(name) && kind >= kSamplingTrace && kind <= kProgramTrace;
}

}  // namespace

// The device blocks at `bytes` (`count` entries), each checked against the PLC's range; the words
// of one sample in `words`.
bool PlcStores::ReadBlocks(const std::uint8_t* bytes, std::size_t count, std::vector<SampledBlock>& blocks,
                           std::size_t& words) const {
    blocks.clear();
    words = 0;
    for (std::size_t k = 0; k < count; ++k) {
        const std::uint8_t* e = bytes + k * kBlockEntry;
        const DeviceKind* kind = FindDeviceKind(e[0]);
        SampledBlock b;
        b.number = Get32(e + 2);
        b.words = Get16(e + 6);
        if (!kind || b.words == 0) return false;
        b.code = kind->code;
        if (!machine_.InRange(b.code, b.number, PlcMachine::DevicesSpanned(b.code, b.words))) return false;
        blocks.push_back(b);
        words += b.words;
    }
    return true;
}

// One sample of the blocks: their words, little-endian, block after block.
std::vector<std::uint8_t> PlcStores::Sample(const std::vector<SampledBlock>& blocks) const {
    std::vector<std::uint8_t> bytes;
    for (const SampledBlock& b : blocks)
        for (const std::uint16_t w : machine_.ReadWords(b.code, b.number, b.words)) Put16(bytes, w);
    return bytes;
}

// A condition in the PLC's layout: a condition block of its kind (the CPU type's trace pattern for
// the sampling trace and the status latch, 0 for the others) whose header is {u16 samples N, u16
// samples after the trigger T, u16 block count n, n device blocks}; the body is kept, not read.
std::uint32_t PlcStores::ReadCondition(std::uint32_t kind, const std::vector<std::uint8_t>& bytes,
                                       TraceCondition& condition) const {
    TraceBlock block;
    if (!DecodeTrace(bytes.data(), bytes.size(), block) || block.blockKind != kTraceCondition ||
        block.traceKind != kind)
        return kTraceInvalid;
    const bool patterned = kind == kSamplingTrace || kind == kStatusLatch;
    if (block.pattern != (patterned ? machine_.Type().tracePattern : 0)) return kTraceInvalid;
    const auto& h = block.header;
    if (h.size() < 6) return kTraceInvalid;
    condition = TraceCondition{};
    condition.kind = kind;
    condition.pattern = block.pattern;
    condition.header = h;
    condition.samples = Get16(h.data());
    condition.afterTrigger = Get16(h.data() + 2);
    const std::size_t n = Get16(h.data() + 4);
    if (h.size() != 6 + n * kBlockEntry || condition.samples == 0 || condition.afterTrigger > condition.samples)
        return kTraceInvalid;
    std::size_t words = 0;
    if (!ReadBlocks(h.data() + 6, n, condition.blocks, words)) return kTraceInvalid;
    if (patterned && words == 0) return kTraceInvalid;
    // The program and SFC traces record {u32 scan, u32 first step, u32 last step} per scan.
    condition.width = patterned ? 2 * words : 12;
    const std::size_t kept = kind == kStatusLatch ? 1 : condition.samples;
    if (condition.width > 0xFFFF || 32 + h.size() + kept * condition.width > kMaxTraceBytes) return kTraceInvalid;
    return kOk;
}

std::uint32_t PlcStores::TraceConditionRead(Reader& in, Writer& out) {
    std::uint32_t kind = 0, drive = 0;
    std::string name;
    if (!TraceFile(in, kind, drive, name) || in.Left() != 0) return kArgumentInvalid;
    const auto it = traceFiles_.find({kind, drive, name});
    if (it == traceFiles_.end()) return kNoFile;
    out.bytes = it->second.condition;
    return kOk;
}

std::uint32_t PlcStores::TraceConditionWrite(Reader& in) {
    std::uint32_t kind = 0, drive = 0;
    std::string name;
    std::vector<std::uint8_t> bytes;
    if (!TraceFile(in, kind, drive, name) || name.empty() || !PlcTraceStoreBytes(in, in.Left(), bytes))
        return kArgumentInvalid;
    TraceCondition condition;
    if (const std::uint32_t result = ReadCondition(kind, bytes, condition)) return result;
    // A condition registered at a running place is not changed under it.
    for (const TracePlace& p : tracePlaces_)
        if (p.state >= kTraceRunning && p.state <= kTraceAfterTrigger && p.kind == kind && p.drive == drive &&
            p.name == name)
            return kTraceState;
    TraceFileEntry& entry = traceFiles_[{kind, drive, name}];
    entry.condition = std::move(bytes);
    entry.result.clear();
    return kOk;
}

std::uint32_t PlcStores::TraceResultRead(Reader& in, Writer& out) {
    std::uint32_t kind = 0, drive = 0;
    std::string name;
    if (!TraceFile(in, kind, drive, name) || in.Left() != 0) return kArgumentInvalid;
    const auto it = traceFiles_.find({kind, drive, name});
    if (it == traceFiles_.end()) return kNoFile;
    if (it->second.result.empty()) return kTraceNotFinished;
    out.bytes = it->second.result;
    return kOk;
}

PlcStores::TracePlace* PlcStores::Place(std::uint32_t place) {
    return place >= 1 && place <= kTracePlaces ? &tracePlaces_[place - 1] : nullptr;
}

std::uint32_t PlcStores::TraceRegist(Reader& in) {
    std::uint32_t place = 0, kind = 0, flag = 0, drive = 0;
    std::string name;
    if (!in.U8(place) || !in.U8(kind) || !in.U32(flag) || !in.U32(drive) || !in.Text(name) || in.Left() != 0)
        return kArgumentInvalid;
    TracePlace* p = Place(place);
    // The kind's own place takes that kind only; the general trace any.
    if (!p || kind < kSamplingTrace || kind > kProgramTrace || (place != kGeneralTrace && kind != place))
        return kArgumentInvalid;
    const auto signedFlag = static_cast<std::int32_t>(flag);
    if (signedFlag == 0 || signedFlag == 2) {
        if (signedFlag == 2 && p->state != kTraceFree)
            if (const auto it = traceFiles_.find({p->kind, p->drive, p->name}); it != traceFiles_.end())
                it->second.result.clear();
        *p = TracePlace{};
        return kOk;
    }
    if (signedFlag != 1 && signedFlag != 3) return kArgumentInvalid;
    if (p->state == kTraceRunning || p->state == kTraceAfterTrigger) return kTraceState;
    const auto it = traceFiles_.find({kind, drive, name});
    if (it == traceFiles_.end()) return kNoFile;
    TracePlace registered;
    if (const std::uint32_t result = ReadCondition(kind, it->second.condition, registered.condition)) return result;
    registered.kind = kind;
    registered.drive = drive;
    registered.name = name;
    registered.state = kTraceRegistered;
    *p = std::move(registered);
    if (signedFlag == 3) StartTrace(*p);
    return kOk;
}

void PlcStores::StartTrace(TracePlace& p) {
    p.samples.clear();
    p.triggerSeen = false;
    p.afterTrigger = 0;
    p.scans = 0;
    p.state = kTraceRunning;
    // A new run: the result of the last one is gone until this one finishes.
    if (const auto it = traceFiles_.find({p.kind, p.drive, p.name}); it != traceFiles_.end()) it->second.result.clear();
}

std::uint32_t PlcStores::TraceRun(Reader& in) {
    std::uint32_t place = 0, run = 0;
    if (!in.U8(place) || !in.U8(run) || in.Left() != 0 || run > 1) return kArgumentInvalid;
    TracePlace* p = Place(place);
    if (!p) return kArgumentInvalid;
    if (p->state == kTraceFree) return kTraceNotRegistered;
    if (run == 1) {
        if (p->state == kTraceRunning || p->state == kTraceAfterTrigger) return kTraceState;
        StartTrace(*p);
    } else if (p->state == kTraceRunning || p->state == kTraceAfterTrigger) {
        p->state = kTraceRegistered;  // stopped: what was sampled is dropped
        p->samples.clear();
    }
    return kOk;
}

std::uint32_t PlcStores::TraceStatus(Reader& in, Writer& out) {
    std::uint32_t place = 0;
    if (!in.U8(place) || in.Left() != 0) return kArgumentInvalid;
    const TracePlace* p = Place(place);
    if (!p) return kArgumentInvalid;
    out.U32(p->state);
    out.U32(static_cast<std::uint32_t>(p->state == kTraceFinished ? p->held : p->samples.size()));
    out.U32(p->triggerSeen ? 1 : 0);
    return kOk;
}

std::uint32_t PlcStores::TraceTrigger(Reader& in) {
    std::uint32_t place = 0;
    if (!in.U8(place) || in.Left() != 0) return kArgumentInvalid;
    TracePlace* p = Place(place);
    if (!p) return kArgumentInvalid;
    if (p->state == kTraceFree) return kTraceNotRegistered;
    // The SFC trace has no trigger: it ends when it holds its samples.
    if (p->state != kTraceRunning || p->kind == kSfcTrace) return kTraceState;
    p->triggerSeen = true;
    if (p->kind == kStatusLatch) {
        p->samples.assign(1, Sample(p->condition.blocks));
        FinishTrace(*p);
    } else if (p->condition.afterTrigger == 0) {
        FinishTrace(*p);
    } else {
        p->state = kTraceAfterTrigger;
    }
    return kOk;
}

void PlcStores::FinishTrace(TracePlace& p) {
    TraceBlock block;
    block.blockKind = kTraceResult;
    block.traceKind = static_cast<std::uint8_t>(p.kind);
    block.pattern = static_cast<std::uint16_t>(p.condition.pattern);
    block.header = p.condition.header;
    Put16(block.body, static_cast<std::uint32_t>(p.condition.width));
    Put16(block.body, 0);
    Put32(block.body, static_cast<std::uint32_t>(p.samples.size()));
    for (const auto& s : p.samples) block.body.insert(block.body.end(), s.begin(), s.end());
    traceFiles_[{p.kind, p.drive, p.name}].result = EncodeTrace(block);
    p.held = p.samples.size();
    p.samples.clear();
    p.state = kTraceFinished;
}

void PlcStores::TraceScan() {
    for (TracePlace& p : tracePlaces_) {
        if (p.state != kTraceRunning && p.state != kTraceAfterTrigger) continue;
        ++p.scans;
        if (p.kind == kStatusLatch) continue;  // one snapshot, at the trigger
        if (p.kind == kSamplingTrace) {
            p.samples.push_back(Sample(p.condition.blocks));
        } else {
            // The program and SFC traces: the scan and the program's steps it executed.
            std::vector<std::uint8_t> s;
            const int steps = machine_.CurrentProgram().TotalSteps();
            Put32(s, p.scans);
            Put32(s, 0);
            Put32(s, static_cast<std::uint32_t>(steps > 0 ? steps - 1 : 0));
            p.samples.push_back(std::move(s));
        }
        // The last N samples are kept; after the trigger T more are taken.
        while (p.samples.size() > p.condition.samples) p.samples.pop_front();
        if (p.kind == kSfcTrace && p.samples.size() == p.condition.samples) {
            FinishTrace(p);
        } else if (p.state == kTraceAfterTrigger && ++p.afterTrigger >= p.condition.afterTrigger) {
            FinishTrace(p);
        }
    }
    LoggingScan();
}

// A setting's data: {u16 mode (0 every scan while running, 1 from the trigger on), u16 samples
// after the trigger (mode 1), u16 block count n, n device blocks}.
std::uint32_t PlcStores::ReadSetting(const std::vector<std::uint8_t>& data, LoggingSetting& setting) const {
    if (data.size() < 6) return kLoggingInvalid;
    setting.mode = Get16(data.data());
    setting.afterTrigger = Get16(data.data() + 2);
    const std::size_t n = Get16(data.data() + 4);
    std::size_t words = 0;
    if (setting.mode > 1 || (setting.mode == 1 && setting.afterTrigger == 0) || n == 0 ||
        data.size() != 6 + n * kBlockEntry || !ReadBlocks(data.data() + 6, n, setting.blocks, words) ||
        2 * words > kMaxTraceBytes)
        return kLoggingInvalid;
    return kOk;
}

std::uint32_t PlcStores::LoggingWrite(Reader& in, Writer& out) {
    std::uint32_t drive = 0, flag = 0, b = 0, c = 0;
    if (!in.U32(drive) || !in.U32(flag) || !in.U32(b) || !in.U32(c)) return kArgumentInvalid;
    std::vector<LoggingSetting> written(kLoggingSettings);
    std::vector<bool> present(kLoggingSettings, false);
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        std::uint32_t there = 0, size = 0;
        if (!in.U8(there) || there > 1) return kArgumentInvalid;
        if (there == 0) continue;
        std::vector<std::uint8_t> data;
        if (!in.Text(written[k].name) || !in.U32(size) || !PlcTraceStoreBytes(in, size, data)) return kArgumentInvalid;
        written[k].drive = drive;
        written[k].data = std::move(data);
        present[k] = true;
    }
    if (in.Left() != 0) return kArgumentInvalid;
    const auto signedFlag = static_cast<std::int32_t>(flag);
    if (signedFlag != 0 && signedFlag != 1) return kArgumentInvalid;
    // Each setting is checked first; nothing is written unless all hold.
    std::vector<std::uint32_t> results(kLoggingSettings, kOk);
    std::uint32_t first = kOk;
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        if (!present[k]) continue;
        LoggingSetting& s = written[k];
        std::uint32_t& r = results[k];
        if (s.name.empty())
            r = kArgumentInvalid;
        else if (IsFileRegister(s.drive, s.name, kFileRegisterType))
            r = kLoggingFileRegister;
        else if (logging_[k].state != kLoggingNone && logging_[k].state != kLoggingWritten)
            r = kLoggingState;
        else if (signedFlag == 0 && logging_[k].state == kLoggingWritten)
            r = kLoggingState;
        else
            r = ReadSetting(s.data, s);
        if (r != kOk && first == kOk) first = r;
    }
    std::uint32_t count = 0;
    if (first == kOk)
        for (std::size_t k = 0; k < kLoggingSettings; ++k)
            if (present[k]) {
                logging_[k] = std::move(written[k]);
                logging_[k].state = kLoggingWritten;
                ++count;
            }
    out.U16(count);
    for (const std::uint32_t r : results) out.U32(r);
    return first;
}

std::uint32_t PlcStores::LoggingRegist(Reader& in, Writer& out) {
    std::uint32_t flag = 0, mask = 0;
    if (!in.U32(flag) || !in.U16(mask) || in.Left() != 0) return kArgumentInvalid;
    const auto signedFlag = static_cast<std::int32_t>(flag);
    if (signedFlag != 0 && signedFlag != 1 && signedFlag != 2) return kArgumentInvalid;
    // Mask 0 (and the release of all) takes the settings there are; a setting asked for by its
    // bit must be there to be registered.
    const bool all = mask == 0 || signedFlag == 2;
    std::vector<std::uint32_t> results(kLoggingSettings, kOk);
    std::uint32_t first = kOk, count = 0;
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        if (!all && (mask & (1u << k)) == 0) continue;
        LoggingSetting& s = logging_[k];
        if (s.state == kLoggingNone) {
            if (!all && signedFlag == 1) results[k] = kNoSetting;
        } else if (signedFlag == 1) {
            if (s.state == kLoggingWritten) s.state = kLoggingRegistered;
            ++count;
        } else {
            s.state = kLoggingWritten;  // released: a running logging stops
        }
        if (results[k] != kOk && first == kOk) first = results[k];
    }
    out.U16(count);
    for (const std::uint32_t r : results) out.U32(r);
    return first;
}

std::uint32_t PlcStores::LoggingRun(Reader& in) {
    std::uint32_t run = 0, mask = 0;
    if (!in.U8(run) || !in.U16(mask) || in.Left() != 0 || run > 1) return kArgumentInvalid;
    const bool all = mask == 0;
    if (all) mask = 0x7FF;
    // Every setting asked for must be registered; then all of them start (or stop).
    bool any = false;
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        if ((mask & (1u << k)) == 0) continue;
        if (logging_[k].state < kLoggingRegistered) {
            if (!all) return kLoggingState;
            continue;
        }
        any = true;
    }
    if (!any) return kLoggingState;
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        LoggingSetting& s = logging_[k];
        if ((mask & (1u << k)) == 0 || s.state < kLoggingRegistered) continue;
        if (run == 1) {
            s.state = s.mode == 1 ? kLoggingWaiting : kLoggingRunning;
            s.taken = 0;
        } else {
            s.state = kLoggingRegistered;
        }
    }
    return kOk;
}

std::uint32_t PlcStores::LoggingTrigger(Reader& in) {
    std::uint32_t mask = 0;
    if (!in.U16(mask) || in.Left() != 0) return kArgumentInvalid;
    if (mask == 0) mask = 0x7FF;
    bool any = false;
    for (std::size_t k = 0; k < kLoggingSettings; ++k)
        if ((mask & (1u << k)) != 0 && logging_[k].state == kLoggingWaiting) {
            logging_[k].state = kLoggingRunning;
            any = true;
        }
    return any ? kOk : kLoggingState;
}

std::uint32_t PlcStores::LoggingDelete(Reader& in, Writer& out) {
    std::uint32_t drive = 0, flag = 0, b = 0, c = 0;
    if (!in.U32(drive) || !in.U32(flag) || !in.U32(b) || !in.U32(c)) return kArgumentInvalid;
    std::vector<std::string> names(kLoggingSettings);
    std::vector<bool> present(kLoggingSettings, false);
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        std::uint32_t there = 0;
        if (!in.U8(there) || there > 1) return kArgumentInvalid;
        if (there == 1 && !in.Text(names[k])) return kArgumentInvalid;
        present[k] = there == 1;
    }
    const auto signedFlag = static_cast<std::int32_t>(flag);
    if (in.Left() != 0 || (signedFlag != 0 && signedFlag != 1)) return kArgumentInvalid;
    std::vector<std::uint32_t> results(kLoggingSettings, kOk);
    std::vector<std::size_t> found(kLoggingSettings, kLoggingSettings);
    std::uint32_t first = kOk;
    for (std::size_t k = 0; k < kLoggingSettings; ++k) {
        if (!present[k]) continue;
        for (std::size_t s = 0; s < kLoggingSettings; ++s)
            if (logging_[s].state != kLoggingNone && logging_[s].drive == drive && logging_[s].name == names[k])
                found[k] = s;
        if (found[k] == kLoggingSettings)
            results[k] = kNoSetting;
        else if (logging_[found[k]].state != kLoggingWritten)
            results[k] = kLoggingState;
        if (results[k] != kOk && first == kOk) first = results[k];
    }
    std::uint32_t count = 0;
    if (first == kOk)
        for (std::size_t k = 0; k < kLoggingSettings; ++k) {
            if (!present[k]) continue;
            LoggingSetting& s = logging_[found[k]];
            if (signedFlag == 1) {
                files_.erase({s.drive, s.name, kFileRegisterType});
                fileInfo_.erase({s.drive, s.name, kFileRegisterType});
            }
            s = LoggingSetting{};
            ++count;
        }
    out.U16(count);
    for (const std::uint32_t r : results) out.U32(r);
    return first;
}

void PlcStores::LoggingScan() {
    for (LoggingSetting& s : logging_) {
        if (s.state != kLoggingRunning) continue;
        const std::vector<std::uint8_t> sample = Sample(s.blocks);
        const FileKey key{s.drive, s.name, kFileRegisterType};
        std::vector<std::uint8_t>& file = files_[key];
        // A logging file ends where a reply or the drive ends: the logging stops there.
        if (file.size() + sample.size() > kMaxTraceBytes || DriveUsed(s.drive) + sample.size() > Capacity(s.drive)) {
            s.state = kLoggingRegistered;
            continue;
        }
        file.insert(file.end(), sample.begin(), sample.end());
        Touch(key);
        if (s.mode == 1 && ++s.taken >= s.afterTrigger) s.state = kLoggingRegistered;
    }
}

std::uint32_t PlcStores::HandleTrace(std::uint16_t command, Reader& in, Writer& out) {
    switch (command) {
    case kTraceConditionRead: return TraceConditionRead(in, out);
    case kTraceConditionWrite: return TraceConditionWrite(in);
    case kTraceRegist: return TraceRegist(in);
    case kTraceRun: return TraceRun(in);
    case kTraceStatus: return TraceStatus(in, out);
    case kTraceTrigger: return TraceTrigger(in);
    case kTraceResultRead: return TraceResultRead(in, out);
    case kLoggingWrite: return LoggingWrite(in, out);
    case kLoggingRegist: return LoggingRegist(in, out);
    case kLoggingRun: return LoggingRun(in);
    case kLoggingTrigger: return LoggingTrigger(in);
    case kLoggingDelete: return LoggingDelete(in, out);
    default: return kNotSupported;
    }
}

}  // namespace twr::plc
