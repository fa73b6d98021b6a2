/*
 * Serves the store commands of a simulated PLC: file parts, initial values, comments, raw memory,
 * work devices, motion unit and special-unit buffers. ReadStoreConfig turns a JSON entry into a
 * StoreConfig, from which the constructor sizes the stores and hooks two scan callbacks into the
 * machine. After that Handle is the way in for commands: it picks a handler by command number, the
 * handler takes its fields from the Reader in wire order, checks them, and puts its reply in the
 * Writer. The returned code tells success or the kind of refusal. The current file register has no
 * bytes here, so requests for it go to the machine's ZR devices.
 */
#include "outside/plc/plcsim/plc_stores.h"

#include <algorithm>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "outside/plc/model/machine.h"

namespace twr::plc {

using namespace protocol;

namespace {

// The most bytes one reply carries besides its own fields.
constexpr std::uint32_t kPlcStoresMaxReplyBytes = kMaxPayload - 64;

// Takes everything the reader still holds, so it has to come after the fixed fields. The result of
// U8 needs no check, since the loop runs exactly Left() times. With nothing left the vector is
// empty.
std::vector<std::uint8_t> Rest(Reader& in) {
    std::vector<std::uint8_t> bytes(in.Left());
    for (auto& b : bytes) {
        std::uint32_t v = 0;
        in.U8(v);
        b = static_cast<std::uint8_t>(v);
    }
    return bytes;
}

// An odd byte count is refused before anything is read. No bytes at all count as a valid empty
// list, so a caller that needs at least one word has to test for that itself.
bool PlcStoresWords(Reader& in, std::vector<std::uint16_t>& words) {
    if (in.Left() % 2 != 0) return false;
    words.resize(in.Left() / 2);
    for (auto& w : words) {
        std::uint32_t v = 0;
        in.U16(v);
        w = static_cast<std::uint16_t>(v);
    }
    return true;
}

// Whether [offset, offset + size) lies inside `limit` (no overflow).
bool Inside(std::uint64_t offset, std::uint64_t size, std::uint64_t limit) {
    // The first test keeps the subtraction from wrapping. With limit 8, offset 6 and size 4 fail
    // because only 2 remain, while offset 8 and size 0 pass: an empty range may sit right at the
    // end.
    return offset <= limit && size <= limit - offset;
}

}  // namespace

// Fills `config` key by key, and absent keys mostly leave the value it came with. A throw can come
// after some members are already set, so a config whose reading failed is only partly filled.
void ReadStoreConfig(const nlohmann::json& entry, StoreConfig& config) {
    if (entry.contains("fileRegister")) {
        const auto& f = entry.at("fileRegister");
        config.fileRegisterDrive = f.value("drive", 0u);
        config.fileRegisterFile = f.value("file", config.fileRegisterFile);
    }
    config.powerUnits = entry.value("powerUnits", config.powerUnits);
    // The upper bound is also the length of the powerFailures_ array, which has one counter per
    // power unit.
    if (config.powerUnits < 1 || config.powerUnits > kPowerUnitSlots) throw std::runtime_error("powerUnits of 1 to 8");
    // Without a "motion" key the size stays as it was, and 0 means no unit. An empty "motion"
    // object does give a unit, of 4096 bytes.
    if (entry.contains("motion")) config.motionBytes = entry.at("motion").value("bytes", 4096u);
    // Motion requests carry address and length as 16-bit fields, so one request can still cover
    // the largest area allowed here.
    if (config.motionBytes > 0xFFFF) throw std::runtime_error("motion unit larger than 65535 bytes");
    if (entry.contains("specialUnits"))
        for (const auto& u : entry.at("specialUnits")) {
            SpecialUnitConfig c;
            c.startIo = u.at("startIo").get<std::uint32_t>();
            c.words = u.value("words", 4096u);
            if (c.words == 0 || c.words > 0x10000) throw std::runtime_error("special unit buffer of 1 to 65536 words");
            config.specialUnits.push_back(c);
        }
    if (entry.contains("drives")) {
        const auto& drives = entry.at("drives");
        if (!drives.is_array()) throw std::runtime_error("\"drives\" is no list of drives");
        // A drive number and a size of 32 bits, the size above 0 (a negative one would wrap).
        const auto number = [](const nlohmann::json& value, std::uint64_t lowest) {
            // A negative or fractional JSON number is not of the unsigned kind and fails the first
            // test, before get could convert it. The 64-bit comparison then catches values that
            // the 32-bit return would cut off.
            if (!value.is_number_unsigned() || value.get<std::uint64_t>() < lowest ||
                value.get<std::uint64_t>() > 0xFFFFFFFF)
                throw std::runtime_error("\"drives\": " + value.dump() + " is no drive number or size");
            return value.get<std::uint32_t>();
        };
        for (const auto& d : drives) {
            const auto drive = number(d.at("drive"), 0);
            const auto bytes = d.contains("bytes") ? number(d.at("bytes"), 1) : kDriveCapacity;
            // emplace does not overwrite an existing key, and its false result exposes a drive
            // listed a second time.
            if (!config.driveBytes.emplace(drive, bytes).second)
                throw std::runtime_error("drive " + std::to_string(drive) + " named twice");
        }
    }
}

// Work device blocks start with no words and grow by writes, whereas raw memory and the motion
// area get their full size here, filled with zeros, and keep it.
PlcStores::PlcStores(const StoreConfig& config, PlcMachine& machine)
    : config_(config),
      machine_(machine),
      rawMemory_(kRawMemoryBytes, 0),
      workDevices_(kWorkDeviceBlocks),
      motionArea_(config.motionBytes, 0) {
    // Units are keyed by start I/O. If two entries share one, the later entry sets the buffer
    // size.
    for (const auto& u : config_.specialUnits) units_[u.startIo].buffer.assign(u.words, 0);
    for (const auto& u : config_.specialUnits) {
        // Each special unit also gets an entry under the same start I/O in the construction,
        // present and sound at first. The buffer itself lives in units_ alone.
        ConstructionUnit unit;
        unit.startIo = u.startIo;
        unit.properCode = 0x0200;
        constructionUnits_[u.startIo] = unit;
    }
    // Both callbacks hold `this`, so the object must stay at its address for as long as the
    // machine may run a scan.
    machine_.AddScanObserver([this] { TraceScan(); });
    machine_.AddScanObserver([this] { CpuScan(); });
}

// Decides for reads and writes alike whether a file name means the ZR devices. On a machine
// without ZR devices nothing matches, and the configured name is then an ordinary file in files_.
bool PlcStores::IsFileRegister(std::uint32_t drive, const std::string& name, std::uint32_t type) const {
    return type == kFileRegisterType && drive == config_.fileRegisterDrive && name == config_.fileRegisterFile &&
           machine_.Type().Count(DeviceCode::ZR) > 0;
}

std::uint32_t PlcStores::FileRegisterBytes() const { return 2 * machine_.Type().Count(DeviceCode::ZR); }

// Hands out a copy, built from the devices for the file register. When the file is missing,
// `bytes` is left as it was.
bool PlcStores::File(std::uint32_t drive, const std::string& name, std::uint32_t type,
                     std::vector<std::uint8_t>& bytes) const {
    if (IsFileRegister(drive, name, type)) {
        const auto words = machine_.ReadWords(DeviceCode::ZR, 0, machine_.Type().Count(DeviceCode::ZR));
        bytes.clear();
        for (std::uint16_t w : words) {
            // Low byte first: the word 0x1234 becomes 0x34, 0x12. FilePartsWrite joins the bytes
            // in the same order, and the two must stay matched.
            bytes.push_back(static_cast<std::uint8_t>(w));
            bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        }
        return true;
    }
    const auto it = files_.find({drive, name, type});
    if (it == files_.end()) return false;
    bytes = it->second;
    return true;
}

// The pointer leads into the map, so a later write of the same area changes what it shows. Null
// means never written; an area written without data gives a pointer to an empty vector.
const std::vector<std::uint8_t>* PlcStores::Comments(std::uint32_t drive, const std::string& name) const {
    const auto it = comments_.find({drive, name});
    return it == comments_.end() ? nullptr : &it->second;
}

const std::vector<std::uint8_t>* PlcStores::InitialValues(std::uint32_t drive, const std::string& name) const {
    const auto it = initialValues_.find({drive, name});
    return it == initialValues_.end() ? nullptr : &it->second;
}

// Gives 0 for an unknown unit or an address beyond the buffer, which a caller can't tell from a
// stored 0.
std::uint16_t PlcStores::BufferWord(std::uint32_t startIo, std::uint32_t address) const {
    const auto it = units_.find(startIo);
    return it == units_.end() || address >= it->second.buffer.size() ? 0 : it->second.buffer[address];
}

// Uses find, not operator[], so that asking for an unknown start I/O does not create a unit there.
PlcStores::Unit* PlcStores::FindUnit(std::uint32_t startIo) {
    const auto it = units_.find(startIo);
    return it == units_.end() ? nullptr : &it->second;
}

// The reply is the file's total size followed by the requested part. A read of size 0 therefore
// asks for the length alone.
std::uint32_t PlcStores::FilePartsRead(Reader& in, Writer& out) {
    std::uint32_t drive, type, offset, size;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || !in.U32(offset) || !in.U32(size) || in.Left() != 0)
        return kArgumentInvalid;
    // Tested before any lookup, so an oversized request gets the same refusal whether or not the
    // file exists.
    if (size > kPlcStoresMaxReplyBytes) return kArgumentInvalid;
    if (IsFileRegister(drive, name, type)) {
        // The ZR devices themselves, 2 bytes each; a part must start and end on a device.
        if (!Inside(offset, size, FileRegisterBytes())) return kRangeExceeded;
        out.U32(FileRegisterBytes());
        // Leaves before the alignment test, so a pure size query may have an odd offset.
        if (size == 0) return kOk;
        if (offset % 2 != 0 || size % 2 != 0) return kArgumentInvalid;
        // Bytes become devices by halving: offset 4 and size 6 read the three devices ZR2 to ZR4.
        out.Words(machine_.ReadWords(DeviceCode::ZR, offset / 2, size / 2));
        return kOk;
    }
    const auto it = files_.find({drive, name, type});
    if (it == files_.end()) return kNoFile;
    const auto& bytes = it->second;
    if (!Inside(offset, size, bytes.size())) return kRangeExceeded;
    out.U32(static_cast<std::uint32_t>(bytes.size()));
    out.bytes.insert(out.bytes.end(), bytes.begin() + offset, bytes.begin() + offset + size);
    return kOk;
}

// Whatever follows the offset is the data; no length field is sent. A file-register write goes to
// the devices and can't grow them, while other files may grow.
std::uint32_t PlcStores::FilePartsWrite(Reader& in) {
    std::uint32_t drive, type, offset;
    std::string name;
    if (!in.U32(drive) || !in.U16(type) || !in.Text(name) || !in.U32(offset)) return kArgumentInvalid;
    const std::vector<std::uint8_t> data = Rest(in);
    if (IsFileRegister(drive, name, type)) {
        if (!Inside(offset, data.size(), FileRegisterBytes())) return kRangeExceeded;
        if (offset % 2 != 0 || data.size() % 2 != 0) return kArgumentInvalid;
        if (data.empty()) return kOk;
        std::vector<std::uint16_t> words(data.size() / 2);
        for (std::size_t k = 0; k < words.size(); ++k)
            words[k] = static_cast<std::uint16_t>(data[2 * k] | data[2 * k + 1] << 8);
        machine_.WriteWords(DeviceCode::ZR, offset / 2, words);
        return kOk;
    }
    // Another file is made by its first write and grows by writes that end beyond it; a part may
    // not start beyond its end.
    if (name.empty()) return kArgumentInvalid;
    auto& bytes = files_[{drive, name, type}];
    if (offset > bytes.size()) return kRangeExceeded;
    if (offset + data.size() > kMaxPayload) return kRangeExceeded;
    // Only ever lengthens the file. For a file of 10 bytes, 4 bytes at offset 8 make it 12 long,
    // while 4 bytes at offset 2 leave it at 10 with its tail intact.
    if (bytes.size() < offset + data.size()) bytes.resize(offset + data.size());
    std::copy(data.begin(), data.end(), bytes.begin() + offset);
    Touch({drive, name, type});
    return kOk;
}

// Serves both initial values and comments; Handle passes the map that is meant. An area is read
// whole, without offset or size.
std::uint32_t PlcStores::AreaRead(std::map<AreaKey, std::vector<std::uint8_t>>& areas, Reader& in, Writer& out) {
    std::uint32_t drive;
    std::string name;
    if (!in.U32(drive) || !in.Text(name) || in.Left() != 0) return kArgumentInvalid;
    const auto it = areas.find({drive, name});
    if (it == areas.end()) return kNoFile;
    out.bytes = it->second;
    return kOk;
}

std::uint32_t PlcStores::AreaWrite(std::map<AreaKey, std::vector<std::uint8_t>>& areas, Reader& in) {
    std::uint32_t drive;
    std::string name;
    if (!in.U32(drive) || !in.Text(name) || name.empty()) return kArgumentInvalid;
    std::vector<std::uint8_t> data = Rest(in);
    // The limit is the one for replies, because AreaRead must be able to return the stored area in
    // a single reply.
    if (data.size() > kPlcStoresMaxReplyBytes) return kRangeExceeded;
    // Replaces the earlier content completely. Empty data is stored too, and a later read then
    // succeeds with no bytes instead of reporting kNoFile.
    areas[{drive, name}] = std::move(data);
    return kOk;
}

// Every outcome, refusals included, is an answer starting with status and length, so errors of the
// motion unit reach the client inside the answer and not as Handle's return code.
std::vector<std::uint8_t> PlcStores::MotionAnswer(const std::vector<std::uint8_t>& request) {
    Writer answer;
    Reader r(request.data(), request.size());
    std::uint32_t operation = 0, zero = 0, address = 0, length = 0;
    // A write must bring exactly as many bytes as its length field says, and a read must bring
    // none. This lets the copy below run without a further size check.
    if (!r.U8(operation) || !r.U8(zero) || !r.U16(address) || !r.U16(length) ||
        (operation != kMotionWrite && operation != kMotionRead) || (operation == kMotionWrite && r.Left() != length) ||
        (operation == kMotionRead && r.Left() != 0)) {
        answer.U16(kMotionBadRequest);
        answer.U16(0);
        return answer.bytes;
    }
    if (!Inside(address, length, motionArea_.size())) {
        answer.U16(kMotionOutside);
        answer.U16(0);
        return answer.bytes;
    }
    answer.U16(kMotionDone);
    // The length is echoed for a write as well, though no data follows. A read of 4 bytes at
    // address 16 answers with 8 bytes: status, length, then area bytes 16 to 19.
    answer.U16(length);
    if (operation == kMotionWrite) {
        const std::vector<std::uint8_t> data = Rest(r);
        std::copy(data.begin(), data.end(), motionArea_.begin() + address);
    } else {
        answer.bytes.insert(answer.bytes.end(), motionArea_.begin() + address, motionArea_.begin() + address + length);
    }
    return answer.bytes;
}

// Combines send and receive in one command: bytes after `room` are a request to carry out, and a
// `room` above 0 fetches the answer. Only one answer is held, so a new request replaces one not
// yet fetched.
std::uint32_t PlcStores::Motion(Reader& in, Writer& out) {
    if (config_.motionBytes == 0) return kNoStation;
    std::uint32_t room;
    if (!in.U32(room)) return kArgumentInvalid;
    const std::vector<std::uint8_t> request = Rest(in);
    if (!request.empty()) motionAnswer_ = MotionAnswer(request);
    if (room == 0) return kOk;  // a send alone: its answer waits for the next receive
    // A receive takes the held answer, all of it, whatever the room lets through.
    out.U32(static_cast<std::uint32_t>(motionAnswer_.size()));
    // The size written above is that of the full answer, so the client can see a cut. With 20
    // bytes held and room for 8, it gets the number 20 and 8 bytes, and the other 12 are gone.
    const std::size_t n = std::min<std::size_t>({room, motionAnswer_.size(), kPlcStoresMaxReplyBytes});
    out.bytes.insert(out.bytes.end(), motionAnswer_.begin(), motionAnswer_.begin() + static_cast<std::ptrdiff_t>(n));
    motionAnswer_.clear();
    return kOk;
}

std::uint32_t PlcStores::Handle(std::uint16_t command, Reader& in, Writer& out) {
    // The trace and CPU ranges are tested ahead of the switch, so a command number inside them
    // never reaches a case below.
    if (command >= kFirstTraceCommand && command <= kLastTraceCommand) return HandleTrace(command, in, out);
    if (command >= kFirstCpuCommand && command <= kLastCpuCommand) return HandleCpu(command, in, out);
    switch (command) {
    case kFilePartsRead: return FilePartsRead(in, out);
    case kFilePartsWrite: return FilePartsWrite(in);
    case kInitialRead: return AreaRead(initialValues_, in, out);
    case kInitialWrite: return AreaWrite(initialValues_, in);
    case kCommentRead: return AreaRead(comments_, in, out);
    case kCommentWrite: return AreaWrite(comments_, in);
    case kMemoryRead: {
        std::uint32_t address, size;
        if (!in.U32(address) || !in.U32(size) || in.Left() != 0 || size > kPlcStoresMaxReplyBytes)
            return kArgumentInvalid;
        if (!Inside(address, size, rawMemory_.size())) return kRangeExceeded;
        out.bytes.assign(rawMemory_.begin() + address, rawMemory_.begin() + address + size);
        return kOk;
    }
    case kMemoryWrite: {
        std::uint32_t address;
        if (!in.U32(address)) return kArgumentInvalid;
        const std::vector<std::uint8_t> data = Rest(in);
        // Raw memory does not grow, and a write that would pass its end is refused whole, not cut
        // short.
        if (!Inside(address, data.size(), rawMemory_.size())) return kRangeExceeded;
        std::copy(data.begin(), data.end(), rawMemory_.begin() + address);
        return kOk;
    }
    case kWorkRead: {
        std::uint32_t info, offset, words;
        if (!in.U32(info) || !in.U32(offset) || !in.U32(words) || in.Left() != 0) return kArgumentInvalid;
        // Information numbers start at 1. Refusing 0 here also keeps `info - 1` from wrapping into
        // a huge index.
        if (info < 1 || info > kWorkDeviceBlocks) return kRangeExceeded;
        const auto& block = workDevices_[info - 1];
        // The limit is what has been written so far, not kWorkDeviceWords, so reading an untouched
        // block fails for any word count above 0.
        if (!Inside(offset, words, block.size())) return kRangeExceeded;
        // Tells how many words exist from the offset on, not how many follow. For a block of 10
        // words, offset 4 and 2 words give the number 6 and then 2 words.
        out.U32(static_cast<std::uint32_t>(block.size() - offset));
        out.Words(std::vector<std::uint16_t>(block.begin() + offset, block.begin() + offset + words));
        return kOk;
    }
    case kWorkWrite: {
        std::uint32_t info, offset;
        std::vector<std::uint16_t> words;
        if (!in.U32(info) || !in.U32(offset) || !PlcStoresWords(in, words) || words.empty()) return kArgumentInvalid;
        if (info < 1 || info > kWorkDeviceBlocks || !Inside(offset, words.size(), kWorkDeviceWords))
            return kRangeExceeded;
        auto& block = workDevices_[info - 1];
        // A gap before the offset is filled with zeros: 2 words at offset 3 of an empty block make
        // it 5 long, the first three 0.
        if (block.size() < offset + words.size()) block.resize(offset + words.size(), 0);
        std::copy(words.begin(), words.end(), block.begin() + offset);
        return kOk;
    }
    case kMotion: return Motion(in, out);
    case kProgramRead: return ProgramRead(in, out);
    case kProgramWrite: return ProgramWrite(in, false);
    case kProgramWriteStatus: return ProgramWrite(in, true);
    // These three commands share one handler, which is not told which of them came.
    case kRunWrite:
    case kRunWriteTable:
    case kRunWriteStatus: return ProgramRunWrite(in);
    case kProgramSize: return ProgramSize(in, out);
    case kSetValueRead: return SetValues(false, in, out);
    case kSetValueWrite: return SetValues(true, in, out);
    case kRandomRunWrite: return RandomSetValueWrite(in, false);
    case kRandomRunWriteKD: return RandomSetValueWrite(in, true);
    case kParameterRead: return ParameterRead(in, out);
    case kParameterWrite: return ParameterWrite(in);
    case kFileList: return FileList(in, out);
    case kFileWrite: return FileWrite(in);
    case kFileCopy: return FileCopy(in);
    case kFileDelete: return FileDelete(in);
    case kFileAttribute: return FileAttribute(in);
    case kHeaderRead: return HeaderRead(in, out);
    case kHeaderWrite: return HeaderWrite(in);
    case kDriveErase: return DriveErase(in);
    case kDriveInformation: return DriveInformation(in, out);
    case kJob: return Job(in, out);
    case kFolder: return Folder(in);
    case kBinary: return Binary(in, out);
    case kFooterRead: return FooterRead(in, out);
    case kDriveCapacityRead: return DriveCapacityRead(in, out);
    // One command covers both directions: its first byte selects read (0) or write (1), and the
    // chosen handler continues from the byte after it.
    case kMicon: {
        std::uint32_t op = 0;
        if (!in.U8(op) || op > 1) return kArgumentInvalid;
        return op == 0 ? MiconRead(in, out) : MiconWrite(in);
    }
    case kUnitRead:
    case kUnitWrite: {
        std::uint32_t startIo, address, words = 0;
        // `words` is a field of the read request alone. For a write it stays 0 and the count comes
        // from the data.
        if (!in.U32(startIo) || !in.U32(address) || (command == kUnitRead && !in.U32(words))) return kArgumentInvalid;
        std::vector<std::uint16_t> values;
        // A read must end after its fields and fit the reply at 2 bytes per word; a write takes
        // the rest as words, which fails on an odd byte count.
        if (command == kUnitRead ? in.Left() != 0 || words > kPlcStoresMaxReplyBytes / 2 : !PlcStoresWords(in, values))
            return kArgumentInvalid;
        Unit* unit = FindUnit(startIo);
        if (!unit) return kNoStation;
        const std::size_t count = command == kUnitRead ? words : values.size();
        if (!Inside(address, count, unit->buffer.size())) return kRangeExceeded;
        if (command == kUnitRead)
            out.Words(
                std::vector<std::uint16_t>(unit->buffer.begin() + address, unit->buffer.begin() + address + count));
        else
            std::copy(values.begin(), values.end(), unit->buffer.begin() + address);
        return kOk;
    }
    // The answer is an echo: a zero status, the destination and the request bytes. The unit has to
    // exist, but its buffer plays no part.
    case kUnitCommand: {
        std::uint32_t startIo, destination, room;
        if (!in.U32(startIo) || !in.U32(destination) || !in.U32(room)) return kArgumentInvalid;
        const std::vector<std::uint8_t> request = Rest(in);
        if (!FindUnit(startIo)) return kNoStation;
        Writer answer;
        answer.U16(0);
        answer.U16(destination);
        answer.bytes.insert(answer.bytes.end(), request.begin(), request.end());
        // Cuts the answer to the client's room without telling the full length. A 6-byte request
        // makes a 10-byte answer, of which a room of 4 passes just status and destination. Unlike
        // a motion answer, nothing is held for later.
        const std::size_t n = std::min<std::size_t>({room, answer.bytes.size(), kPlcStoresMaxReplyBytes});
        out.bytes.assign(answer.bytes.begin(), answer.bytes.begin() + static_cast<std::ptrdiff_t>(n));
        return kOk;
    }
    default: return kNotSupported;
    }
}

}  // namespace twr::plc
