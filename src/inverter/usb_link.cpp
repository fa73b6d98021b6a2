/*
 * Exchanges link frames with inverters over USB behind a C interface of handles. Opening finds the
 * device, by probing for a station number or by taking the first that opens, and keeps it in one
 * of 33 slots shared by the library's callers. An exchange looks up the slot by handle, builds a
 * frame, cuts it into packets, sends them and joins the answer's packets under the device's named
 * semaphore, then checks the answer. Opening, closing and removal notices are serialised by a
 * second named semaphore, which is taken before a device's semaphore when both are needed.
 */
#include "inverter/usb_link.h"

#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "inverter/link_frame.h"
#include "inverter/usb_link_core.h"
#include "outside/invsim/configuration.h"
#include "platform/named/named.h"
#include "platform/registry/registry.h"
#include "platform/state/state_resets.h"

namespace twr::inverter {

namespace {

constexpr char kSoh = 0x01;
// Slots 0 to 31 belong to the station of the same number; slot 32 serves an open for whatever
// device is found first.
constexpr int kSlots = 33, kAnySlot = 32;
constexpr std::int32_t kAnyStation = 9999;
constexpr std::size_t kUsbOnlyCapacity = 65535;
// The sequence byte numbers the packets before the last 0 to 254, since 0xFF marks the last one,
// so a frame has at most 255 full packets and a final one.
constexpr std::size_t kMaxFrame = 255 * kUsbPacketData + kUsbPacketData;  // 15,616 bytes
constexpr const char* kTableSemaphore = "SemaphoreForUsbLink";

// A slot is free when both openCount and device are 0, and open when both are set. A count of 0
// with a device still set means the device was removed: the handle is still found, but exchanges
// on it are refused until a close or a new open clears it.
struct Slot {
    // Opens that share this slot and its handle; the device is closed when the last of them
    // closes.
    std::int32_t openCount = 0;
    std::int32_t productId = 0;
    std::int32_t context = 0;
    // The kit's device number, which is also the handle given to callers, so 0 can never be a
    // valid handle.
    std::int32_t device = 0;
    // Compared with the id in a removal notice to find the slot whose device has gone.
    std::uint32_t uniqueId = 0;
    std::int32_t inPipe = 0, outPipe = 0;
    named::NamedSemaphore semaphore;
    std::int32_t registration = 0;
    // Built into each type 0 frame. Like timeoutMs it is overwritten by every accepted open of the
    // slot, so the latest open decides for all who share the handle.
    std::int32_t waitTime = 0;
    std::int32_t timeoutMs = 0;
};

struct Link {
    // Guards only the loading step in TheLink. The slots are guarded by the table's semaphore and
    // their own.
    std::mutex loadLock;
    bool loaded = false;
    std::uint16_t vendorId = 0;
    named::NamedSemaphore table;
    std::array<Slot, kSlots> slots;
};

// Loaded at the first call (the vendor id read, the table's semaphore made): the static objects of
// the layers below are made only after a load-time constructor would run.
// At the library's unload (or the program's end): its named objects closed and its connection to
// the registry ended. The transport's own unload ends its contexts.
struct Unloader {
    Link& link;
    ~Unloader() {
        for (Slot& slot : link.slots) slot.semaphore.Close();
        link.table.Close();
        reg::CloseStore();
    }
};

Link& TheLink() {
    static Link link;
    // Constructed after the link and therefore destroyed before it, so the slots still exist when
    // their semaphores are closed.
    static Unloader unloader{link};
    std::lock_guard lock(link.loadLock);
    if (!link.loaded) {
        // A vendor id that cannot be read stays 0 and is not read again until ResetLink clears
        // this flag; UsbLinkOpen refuses every new device meanwhile.
        link.loaded = true;
        DWORD vendor = 0;
        link.vendorId = 0;
        if (reg::GetDword(reg::Hive::LocalMachine, invsim::InverterConfigurationKey, invsim::UsbVendorIdName, vendor) ==
            ERROR_SUCCESS)
            link.vendorId = static_cast<std::uint16_t>(vendor);
        link.table.Create(kTableSemaphore, 1, 1);
    }
    return link;
}

bool Take(named::NamedSemaphore& s, DWORD timeoutMs) {
    if (!s.IsOpen()) return false;
    const named::WaitResult r = s.Wait(timeoutMs);
    // An abandoned semaphore, whose holder ended without releasing it, counts as taken, so the
    // caller must release it like any other.
    return r == named::WaitResult::Acquired || r == named::WaitResult::Abandoned;
}

// Holds "SemaphoreForUsbLink" for an open, a close or a removal.
class TableHeld {
public:
    // The members are initialised in the order of their declaration, so link_ is bound before the
    // wait uses it. The wait has no time limit.
    TableHeld() : link_(TheLink()), held_(Take(link_.table, named::kInfinite)) {}
    ~TableHeld() {
        if (held_) link_.table.Release();
    }
    TableHeld(const TableHeld&) = delete;
    TableHeld& operator=(const TableHeld&) = delete;

private:
    Link& link_;
    bool held_;
};

std::int32_t Fail(std::int32_t* error, std::int32_t code) {
    if (error != nullptr) *error = code;
    return 0;
}

std::int32_t Succeed(std::int32_t* error) {
    if (error != nullptr) *error = 0;
    return 1;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

// The hexadecimal number of `width` characters at `at`; -1 when one is not a digit or missing.
long HexField(std::string_view s, std::size_t at, std::size_t width) {
    // A field is refused whole rather than read in part: "002A" at width 4 gives 42, while "2A" at
    // the same width gives -1. Callers can therefore tell a damaged field from the number 0.
    if (at + width > s.size()) return -1;
    long v = 0;
    for (std::size_t i = at; i < at + width; ++i) {
        const int d = HexDigit(s[i]);
        if (d < 0) return -1;
        v = v * 16 + d;
    }
    return v;
}

// The slot of a handle; -1 when unknown.
int HandleToDevice(std::int32_t handle) {
    // Free slots have device 0, so without this test a zero handle would match the first of them.
    if (handle == 0) return -1;
    Link& l = TheLink();
    // The open count is not looked at here, so a removed device's handle is still found and
    // UsbLinkClose can tidy its slot.
    for (int s = 0; s < kSlots; ++s)
        if (l.slots[static_cast<std::size_t>(s)].device == handle) return s;
    return -1;
}

Slot& SlotAt(int s) { return TheLink().slots[static_cast<std::size_t>(s)]; }

std::string DeviceSemaphoreName(std::int32_t productId, std::uint32_t uniqueId) {
    char name[64];
    // The id is printed as a signed number, so an id of 0xFFFFFFFF appears as "UID-1". Whoever is
    // to share the semaphore for a device must form the name in the same way.
    std::snprintf(name, sizeof name, "SemaphorePID%dUID%dForUsbLink", productId, static_cast<int>(uniqueId));
    return name;
}

// Sends the frame in packets and puts the answer together, under the device's semaphore.
std::int32_t ExchangeUsbFrame(char kind, Slot& slot, std::string_view frame, std::size_t capacity,
                              std::string& answer) {
    answer.clear();
    const std::vector<std::string> packets = UsbLinkPackets(kind, frame);
    if (packets.empty()) return kUsbBadAnswer;  // too long for the sequence byte: nothing sent
    if (!Take(slot.semaphore, static_cast<DWORD>(slot.timeoutMs))) return kUsbNoExchange;
    // Releases the semaphore on every return below, including those in the middle of an answer.
    struct Release {
        named::NamedSemaphore& s;
        ~Release() { s.Release(); }
    } release{slot.semaphore};
    // Checked only once the semaphore is held: a removal sets the count to 0 under the same
    // semaphore, so the device may have gone while this call was waiting.
    if (slot.openCount == 0) return kUsbUnknownHandle;
    for (const std::string& p : packets)
        if (UsbSend(slot.device, slot.outPipe, p.data(), static_cast<std::int32_t>(p.size()), slot.timeoutMs) != 1)
            return kUsbNoExchange;
    bool tooLong = false;
    // The time limit applies to each packet, not to the whole answer, so a long answer may take
    // several times timeoutMs.
    for (;;) {
        char buffer[kUsbPacketSize];
        std::int32_t got = 0;
        if (UsbReceive(slot.device, slot.inPipe, buffer, sizeof buffer, &got, slot.timeoutMs) != 1)
            return kUsbNoExchange;
        if (got < 3) continue;  // no packet of the link
        const bool last = static_cast<unsigned char>(buffer[1]) == 0xFF;
        // The data length comes from the number of bytes received less the three header bytes, not
        // from the length byte in the packet.
        const std::size_t data = static_cast<std::size_t>(got) - 3;
        // An answer beyond the capacity: its remaining packets are read and dropped, so that the
        // next exchange does not take them as its own answer.
        if (!tooLong && answer.size() + data > capacity) tooLong = true;
        if (!tooLong) answer.append(buffer + 3, data);
        if (last) break;
    }
    if (tooLong) {
        answer.clear();
        return kUsbBadAnswer;
    }
    return 0;
}

// A checked exchange: `expected` the whole answer length (when `length` is null), `refusal` the
// length of a refusal or error answer.
std::int32_t TransactUsbFrame(Slot& slot, bool extended, std::string_view frame, std::size_t expected,
                              std::size_t refusal, std::string& answer, std::size_t* length) {
    // The capacity must hold the longer of the two answers. A write expects 7 bytes, but its
    // refusal has 8 or 9 and would otherwise be dropped as too long.
    const std::int32_t error = ExchangeUsbFrame(kUsbPacketKind, slot, frame, std::max(expected, refusal), answer);
    if (error != 0) return error;
    // Four bytes of frame header come before the first byte of the payload, so answer[4] below
    // exists only from five bytes on.
    if (answer.size() < 5) return kUsbBadAnswer;
    // The type of the frame sent selects the layout of the answer. Type 0 answers are told apart
    // by the control character at offset 4, type 1 answers by the command field at offset 7.
    if (frame[0] == 0) {
        if (answer[4] == kNak) {
            if (answer.size() != refusal) return kUsbBadAnswer;
            const int code = RefusalCode(std::string_view(answer).substr(4), extended);
            return code < 0 ? kUsbBadAnswer : code;
        }
        if (answer[4] == kStx) {
            // The sum covers the station and the data.
            if (answer.size() < 10 || LinkChecksum(std::string_view(answer).substr(5, answer.size() - 8)) !=
                                          std::string_view(answer).substr(answer.size() - 2))
                return kUsbBadAnswer;
        } else if (answer[4] != kAck) {
            return kUsbBadAnswer;  // neither a refusal, a data answer nor an acknowledgement
        }
    } else {
        // A type 1 refusal has FFFF in place of the command and its code as two hexadecimal digits
        // at offset 16. With those two data characters the answer is 19 + 2 = 21 bytes long, the
        // refusal length the callers pass.
        if (HexField(answer, 7, 4) == 0xFFFF) {
            if (answer.size() != refusal) return kUsbBadAnswer;
            const long code = HexField(answer, 16, 2);
            return code < 0 ? kUsbBadAnswer : static_cast<std::int32_t>(code);
        }
        // Here the sum also covers the ETX, so only 7 bytes are left out: the header, the SOH and
        // the sum itself. The type 0 sum above ends before the ETX and leaves out 8.
        if (answer[4] == kSoh &&
            (answer.size() < 8 || LinkChecksum(std::string_view(answer).substr(5, answer.size() - 7)) !=
                                      std::string_view(answer).substr(answer.size() - 2)))
            return kUsbBadAnswer;
    }
    // With a length pointer the caller takes on the length check, and `expected` has served only
    // as a capacity.
    if (length != nullptr) {
        *length = answer.size();
        return 0;
    }
    return answer.size() == expected ? 0 : kUsbBadAnswer;
}

// The slot of an exchange; with the error when the handle is unknown.
int ExchangeSlot(std::int32_t handle, std::int32_t* error) {
    const int s = HandleToDevice(handle);
    if (s < 0) Fail(error, kUsbUnknownHandle);
    return s;
}

std::string Text(const char* p, std::size_t n) { return p == nullptr ? std::string() : std::string(p, n); }

std::string TypeZeroFrame(const Slot& slot, bool extended, const char* station, const char* command, const char* data,
                          std::int32_t dataLength) {
    // The command is four characters in an extended frame and two otherwise. They are read by
    // count, so the caller's text needs no terminating zero but must be that long; a null pointer
    // gives an empty field and a negative data length counts as 0.
    return UsbLinkFrame(0, BuildLinkFrame(extended, Text(station, 2), Text(command, extended ? 4 : 2), slot.waitTime,
                                          Text(data, static_cast<std::size_t>(std::max(dataLength, 0))), 0));
}

void TakePipes(Slot& slot, const UsbPipeTable& pipes) {
    slot.inPipe = slot.outPipe = 0;
    // The first bulk pipe of each direction is taken and later ones are ignored. A direction
    // without one stays 0.
    for (std::uint32_t k = 0; k < pipes.count && k < 32; ++k) {
        if (pipes.type[k] != usbkit::kPipeBulk) continue;
        if (pipes.direction[k] == usbkit::kPipeIn && slot.inPipe == 0)
            slot.inPipe = static_cast<std::int32_t>(pipes.number[k]);
        if (pipes.direction[k] == usbkit::kPipeOut && slot.outPipe == 0)
            slot.outPipe = static_cast<std::int32_t>(pipes.number[k]);
    }
}

void EndContext(Slot& slot) {
    // Clearing the context makes a second call harmless, so failure paths and the removal notice
    // can call this without knowing whether one is open.
    if (slot.context != 0) UsbUninit(slot.context);
    slot.context = 0;
}

// The kit's removal notice: the slot of that device is closed, its handle kept for 1004.
void OnDeviceRemoved(const usbkit::EventRecord& event, void*) {
    TableHeld held;
    Link& l = TheLink();
    for (Slot& slot : l.slots) {
        if (slot.openCount == 0 || slot.uniqueId != event.uniqueId) continue;
        // Waits without limit for a running exchange to finish before the device is closed under
        // it.
        const bool got = Take(slot.semaphore, named::kInfinite);
        if (slot.device != 0 && slot.context != 0) UsbClose(slot.context, slot.device);
        // The device number and the registration stay set. UsbLinkClose, or the next open of the
        // slot, clears them.
        slot.openCount = 0;
        EndContext(slot);
        if (got) slot.semaphore.Release();
        break;
    }
}

// Every slot closed, as at load.
void ResetLink() {
    Link& l = TheLink();
    std::vector<std::int32_t> registrations;
    for (Slot& slot : l.slots) {
        // Gathered first because resetting the slot below wipes the number; the registrations are
        // ended after the loop.
        if (slot.registration != 0) registrations.push_back(slot.registration);
        if (slot.openCount > 0 && slot.device != 0) UsbClose(slot.context, slot.device);
        EndContext(slot);
        slot.semaphore.Close();
        slot = Slot{};
    }
    for (const std::int32_t r : registrations) UsbUnregistEvent(r);
    // Taken only now because TheLink locks the same non-recursive mutex; calling it while this
    // lock is held would deadlock.
    std::lock_guard lock(l.loadLock);
    l.table.Close();
    l.loaded = false;  // read again at the next call
}

// Pairs of a caller's priority and the nice value that stands for it. The scales run in opposite
// directions: priority 2 is nice -10. The order matters for ties in UsbLinkGetPriority.
constexpr std::array<std::pair<int, int>, 7> kPriorities{
    {{-15, 19}, {-2, 10}, {-1, 5}, {0, 0}, {1, -5}, {2, -10}, {15, -20}}};

}  // namespace

std::string UsbLinkFrame(char type, std::string_view payload) {
    std::string frame;
    frame.reserve(4 + payload.size());
    frame += type;
    frame += '\0';
    // The payload length goes low byte first: 300 bytes, 0x012C, are written as 2C 01.
    frame += static_cast<char>(payload.size() & 0xFF);
    frame += static_cast<char>((payload.size() >> 8) & 0xFF);
    frame += payload;
    return frame;
}

std::string UsbOnlyPayload(std::string_view station, std::string_view command, std::string_view data) {
    char length[8];
    // The data length is four hexadecimal digits, so 42 bytes give "002A".
    std::snprintf(length, sizeof length, "%04X", static_cast<unsigned>(data.size() & 0xFFFFu));
    std::string p(1, kSoh);
    p += station.substr(0, 2);
    p += command;
    p += kStx;
    p += length;
    p += data;
    p += kEtx;
    // The sum runs from the station to the ETX and leaves out the SOH. With the 4-byte frame
    // header, a four-character command and n data bytes the whole frame has 19 + n bytes, the
    // figure the answer checks rely on.
    p += LinkChecksum(std::string_view(p).substr(1));
    return p;
}

std::vector<std::string> UsbLinkPackets(char kind, std::string_view frame) {
    std::vector<std::string> packets;
    if (frame.size() > kMaxFrame) return packets;
    std::size_t at = 0, index = 0;
    for (;;) {
        // A frame that fills its packets exactly gets no empty packet after them: 122 bytes make
        // packet 0 and the last packet, 61 bytes each. An empty frame still gives one packet with
        // no data.
        const bool last = frame.size() - at <= kUsbPacketData;
        const std::size_t n = last ? frame.size() - at : kUsbPacketData;
        std::string p;
        p.reserve(3 + n);
        p += kind;
        p += last ? '\xFF' : static_cast<char>(index);
        p += static_cast<char>(n);
        p += frame.substr(at, n);
        packets.push_back(std::move(p));
        if (last) break;
        at += n;
        ++index;
    }
    return packets;
}

}  // namespace twr::inverter

using namespace twr::inverter;

extern "C" {

std::int32_t UsbLinkOpen(std::int32_t productId, std::int32_t station, std::int32_t waitTime, std::int32_t timeoutMs,
                         std::int32_t* handle, std::int32_t* error) {
    if (handle == nullptr) return Fail(error, kUsbBadArgument);
    const int s = station == kAnyStation ? kAnySlot : station;
    // The upper limit is 32 only for an open of any station, so a caller who passes 32 as a
    // station number cannot reach that slot.
    if (s < 0 || s > 31 + (station == kAnyStation ? 1 : 0)) return Fail(error, kUsbBadArgument);
    Link& l = TheLink();
    TableHeld held;
    Slot& slot = SlotAt(s);
    // A slot serves one product at a time. The test comes before the times are stored, so a
    // refused open leaves the sharers' settings alone.
    if (slot.openCount > 0 && slot.productId != productId) return Fail(error, kUsbBadArgument);
    slot.waitTime = waitTime;
    slot.timeoutMs = timeoutMs;
    if (slot.openCount > 0) {
        ++slot.openCount;
        *handle = slot.device;
        return Succeed(error);
    }
    // A removed slot not yet closed: tidied before it opens again.
    if (slot.device != 0) {
        slot.device = 0;
        slot.semaphore.Close();
    }
    std::int32_t context = 0;
    if (l.vendorId == 0 || UsbInit(l.vendorId, productId, &context) != 1) return Fail(error, kUsbNotOpened);
    slot.context = context;
    UsbScanResult scan{};
    if (UsbScanDevice(context, &scan) != 1) {
        EndContext(slot);
        return Fail(error, kUsbNotOpened);
    }
    // ExchangeUsbFrame refuses a slot whose count is 0, so the probes below need it raised. It
    // goes back to 0 after the loop, and the failure returns that follow leave the slot closed.
    slot.openCount = 1;  // while probing
    std::uint32_t found = 0;
    int answered = 0;
    UsbPipeTable pipes{};
    for (std::uint32_t k = 0; k < scan.count && k < 32; ++k) {
        const std::uint32_t uid = scan.uniqueId[k];
        slot.semaphore.Close();
        slot.semaphore.Create(DeviceSemaphoreName(productId, uid), 1, 1);
        std::int32_t device = 0;
        if (UsbOpen(context, static_cast<std::int32_t>(uid), 0, 0, 0, &pipes, &device) != 1) {
            slot.semaphore.Close();  // at once, not only when the next device is tried
            continue;
        }
        slot.device = device;
        TakePipes(slot, pipes);
        // For any station no probe is sent: the first device that opens is kept, with its pipes
        // and its semaphore, and the search ends.
        if (s == kAnySlot) {
            found = uid;
            answered = 1;
            break;
        }
        std::string answer;
        std::size_t length = 0;
        const std::int32_t probe =
            TransactUsbFrame(slot, false, UsbLinkFrame(1, UsbOnlyPayload("FF", "0000", {})), 61, 21, answer, &length);
        if (probe == 0 && length == 61 && HexField(answer, 16, 2) == station) {
            // The search goes on after a match, because a second inverter with the same station
            // must be noticed and refused below.
            ++answered;
            found = uid;
        }
        // Each probed device is closed again, even a matching one; the single match is opened anew
        // after the loop.
        UsbClose(context, device);
        slot.device = 0;
        slot.semaphore.Close();
    }
    slot.openCount = 0;
    if (answered == 0) {
        slot.device = 0;
        slot.semaphore.Close();
        EndContext(slot);
        return Fail(error, kUsbNotOpened);
    }
    // Only a numbered station can get here, as the search for any stops at its first device. The
    // probes have already closed their devices and semaphores, so only the context is left to end.
    if (answered > 1) {
        EndContext(slot);
        return Fail(error, kUsbSeveralInverters);
    }
    if (s != kAnySlot) {
        slot.semaphore.Create(DeviceSemaphoreName(productId, found), 1, 1);
        std::int32_t device = 0;
        if (UsbOpen(context, static_cast<std::int32_t>(found), 0, 0, 0, &pipes, &device) != 1) {
            slot.semaphore.Close();
            EndContext(slot);
            return Fail(error, kUsbNotOpened);
        }
        slot.device = device;
        TakePipes(slot, pipes);
    }
    slot.uniqueId = found;
    // A device removed earlier may have left its registration in the slot if its handle was never
    // closed.
    if (slot.registration != 0) UsbUnregistEvent(slot.registration);
    slot.registration = 0;
    UsbRegistEvent(twr::usbkit::kActionRemoval, l.vendorId, productId, OnDeviceRemoved, nullptr, &slot.registration);
    slot.openCount = 1;
    slot.productId = productId;
    *handle = slot.device;
    return Succeed(error);
}

std::int32_t UsbLinkClose(std::int32_t handle, std::int32_t* error) {
    std::int32_t registration = 0, result;
    {
        TableHeld held;
        const int s = HandleToDevice(handle);
        // Covers 0, a handle never given out and one already closed for the last time; no slot is
        // changed.
        if (s < 0) return Fail(error, kUsbUnknownHandle);
        Slot& slot = SlotAt(s);
        // The removal notice has already closed the device and ended the context. This close frees
        // the rest of the slot but still reports the unknown handle.
        if (slot.openCount == 0) {  // removed
            slot.device = 0;
            registration = slot.registration;
            slot.registration = 0;
            slot.semaphore.Close();
            result = Fail(error, kUsbUnknownHandle);
        } else if (slot.openCount == 1) {
            if (slot.device != 0) UsbClose(slot.context, slot.device);
            slot.device = 0;
            EndContext(slot);
            registration = slot.registration;
            slot.registration = 0;
            slot.semaphore.Close();
            slot.openCount = 0;
            result = Succeed(error);
        } else {
            // Other openers still use the device, so nothing but the count changes.
            --slot.openCount;
            result = Succeed(error);
        }
    }
    // After the table's semaphore: the kit's thread may be waiting for it in a removal notice.
    if (registration != 0) UsbUnregistEvent(registration);
    return result;
}

std::int32_t UsbLinkWrite(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                          const char* data, std::int32_t dataLength, std::int32_t* error) {
    const int s = ExchangeSlot(handle, error);
    if (s < 0) return 0;
    Slot& slot = SlotAt(s);
    std::string answer;
    const std::int32_t e =
        TransactUsbFrame(slot, extended != 0, TypeZeroFrame(slot, extended != 0, station, command, data, dataLength), 7,
                         extended ? 9 : 8, answer, nullptr);
    if (e == 0 && answer[4] != kAck) return Fail(error, kUsbBadAnswer);
    return e == 0 ? Succeed(error) : Fail(error, e);
}

std::int32_t UsbLinkRead(std::int32_t handle, std::int32_t extended, const char* station, const char* command,
                         const char* data, std::int32_t dataLength, char* answer, std::int32_t answerLength,
                         std::int32_t* error) {
    const int s = ExchangeSlot(handle, error);
    if (s < 0) return 0;
    if (answerLength < 0 || (answer == nullptr && answerLength > 0)) return Fail(error, kUsbBadAnswer);
    Slot& slot = SlotAt(s);
    const auto m = static_cast<std::size_t>(answerLength);
    std::string got;
    const std::int32_t e =
        TransactUsbFrame(slot, extended != 0, TypeZeroFrame(slot, extended != 0, station, command, data, dataLength),
                         m + 10, extended ? 9 : 8, got, nullptr);
    if (e != 0) return Fail(error, e);
    if (got[4] != kStx) return Fail(error, kUsbBadAnswer);
    std::memcpy(answer, got.data() + 7, m);
    return Succeed(error);
}

std::int32_t UsbLinkRead_AnalogMonitor(std::int32_t handle, std::int32_t extended, const char* station,
                                       const char* command, const char* data, std::int32_t dataLength, char* answer,
                                       std::int32_t answerLength, std::int32_t* error) {
    const int s = ExchangeSlot(handle, error);
    if (s < 0) return 0;
    if (answerLength < 0 || (answer == nullptr && answerLength > 0)) return Fail(error, kUsbBadAnswer);
    Slot& slot = SlotAt(s);
    const auto m = static_cast<std::size_t>(answerLength);
    std::string got;
    std::size_t length = 0;
    const std::int32_t e =
        TransactUsbFrame(slot, extended != 0, TypeZeroFrame(slot, extended != 0, station, command, data, dataLength),
                         m + 14, extended ? 9 : 8, got, &length);
    if (e != 0) return Fail(error, e);
    // Unlike UsbLinkRead, this accepts up to four bytes more than the plain answer: for 4 bytes
    // asked, 14 to 18 are taken. Only the bytes asked for are copied.
    if (length < m + 10 || got[4] != kStx) return Fail(error, kUsbBadAnswer);
    std::memcpy(answer, got.data() + 7, m);
    return Succeed(error);
}

std::int32_t UsbLinkSendReceive(std::int32_t handle, std::int32_t packetKind, const char* frame,
                                std::int32_t frameLength, char* answer, std::int32_t capacity,
                                std::int32_t* answerLength, std::int32_t* error) {
    const int s = ExchangeSlot(handle, error);
    if (s < 0) return 0;
    if (frameLength < 0 || capacity < 0 || (frame == nullptr && frameLength > 0) || (answer == nullptr && capacity > 0))
        return Fail(error, kUsbBadAnswer);
    std::string got;
    const std::int32_t e =
        ExchangeUsbFrame(static_cast<char>(packetKind), SlotAt(s),
                         std::string_view(frame == nullptr ? "" : frame, static_cast<std::size_t>(frameLength)),
                         static_cast<std::size_t>(capacity), got);
    if (e != 0) return Fail(error, e);
    if (!got.empty()) std::memcpy(answer, got.data(), got.size());
    if (answerLength != nullptr) *answerLength = static_cast<std::int32_t>(got.size());
    return Succeed(error);
}

std::int32_t UsbLinkSendReceive_usb(std::int32_t handle, const char* station, const char* command, const char* data,
                                    std::int32_t dataLength, char* answerData, std::int32_t capacity,
                                    std::int32_t* answerDataLength, std::int32_t* error) {
    const int s = ExchangeSlot(handle, error);
    if (s < 0) return 0;
    // The command is read up to its terminating zero, unlike the station, which is two characters
    // by count; hence a null command is refused while a null station gives an empty field.
    if (capacity < 0 || (answerData == nullptr && capacity > 0) || command == nullptr)
        return Fail(error, kUsbBadAnswer);
    Slot& slot = SlotAt(s);
    const std::string frame = UsbLinkFrame(
        1, UsbOnlyPayload(Text(station, 2), command, Text(data, static_cast<std::size_t>(std::max(dataLength, 0)))));
    std::string got;
    std::size_t length = 0;
    const std::int32_t e = TransactUsbFrame(slot, false, frame, kUsbOnlyCapacity, 21, got, &length);
    if (e != 0) return Fail(error, e);
    const long announced = HexField(got, 12, 4);
    // The announced length is taken only when the answer carries that many data bytes.
    if (announced < 0 || length < 19 || static_cast<std::size_t>(announced) > length - 19)
        return Fail(error, kUsbBadAnswer);
    // Data beyond the caller's capacity is cut off without an error, and the length reported is
    // what was copied, not what the inverter announced.
    const std::size_t n = std::min(static_cast<std::size_t>(announced), static_cast<std::size_t>(capacity));
    if (n > 0) std::memcpy(answerData, got.data() + 16, n);
    if (answerDataLength != nullptr) *answerDataLength = static_cast<std::int32_t>(n);
    return Succeed(error);
}

std::int32_t UsbLinkSetPriority(std::int32_t handle, std::int32_t priority) {
    const int s = HandleToDevice(handle);
    if (s < 0) return 0;
    Slot& slot = SlotAt(s);
    if (!Take(slot.semaphore, static_cast<DWORD>(slot.timeoutMs))) return 0;
    std::int32_t result = 0;
    if (slot.openCount > 0) {
        for (const auto& [p, nice] : kPriorities) {
            if (p != priority) continue;
            // On Linux a thread id given here changes that thread alone, so the calling thread is
            // affected and not the device or the process. Lowering the nice value usually needs a
            // privilege; a refusal by the system returns 0, as does a priority missing from the
            // table.
            result = setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), nice) == 0 ? 1 : 0;
            break;
        }
    }
    slot.semaphore.Release();
    return result;
}

std::int32_t UsbLinkGetPriority(std::int32_t handle, std::int32_t* priority) {
    const int s = HandleToDevice(handle);
    if (s < 0 || priority == nullptr) return 0;
    Slot& slot = SlotAt(s);
    if (!Take(slot.semaphore, static_cast<DWORD>(slot.timeoutMs))) return 0;
    std::int32_t result = 0;
    if (slot.openCount > 0) {
        // -1 is a valid nice value as well as the error result, so errno is cleared first and
        // tells the two apart.
        errno = 0;
        const int nice = getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
        if (nice == -1 && errno != 0) {
            *priority = 0;
        } else {
            // The nearest of the seven priorities.
            int best = 0, distance = 1000;
            for (const auto& [p, n] : kPriorities) {
                // The strict comparison keeps the earlier entry on a tie: nice -15 is 5 away from
                // both -10 and -20 and is reported as priority 2. Nice 3 is nearer to 5 than to 0
                // and gives -1.
                if (std::abs(n - nice) < distance) {
                    distance = std::abs(n - nice);
                    best = p;
                }
            }
            *priority = best;
            result = 1;
        }
    }
    slot.semaphore.Release();
    return result;
}

}  // extern "C"

TWR_STATE_RESET(twr_inverter_usb_link_reset_anchor, ::twr::state::kRankInverter, "inverter USB link",
                ::twr::inverter::ResetLink);
