// The PLC's CPU system (plc_stores.h): its identity, its calendar clock, the error log with the
// latest error and the breakdown history file, its status with the scan times since RUN, the
// initialisation and the memory clear, the power units and their momentary power failures, and the
// release of every registration.
#include <algorithm>
#include <cstdio>
#include <ctime>

#include "outside/plc/model/machine.h"
#include "outside/plc/plcsim/plc_stores.h"

namespace twr::plc {

using namespace protocol;

namespace {

std::uint8_t Bcd(int value) { return static_cast<std::uint8_t>((value / 10) << 4 | value % 10); }

bool LeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysIn(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && LeapYear(year) ? 29 : days[month - 1];
}

std::uint32_t RunStateWord(PlcRunMode mode) { return mode == PlcRunMode::Run ? 0 : mode == PlcRunMode::Stop ? 1 : 2; }

}  // namespace

std::int64_t PlcStores::CalendarSeconds() {
    if (calendarBase_ == 0) calendarBase_ = static_cast<std::int64_t>(std::time(nullptr));
    return calendarBase_ + static_cast<std::int64_t>(machine_.ClockMs() / 1000);
}

void PlcStores::LogError(std::uint16_t code, std::uint16_t detail, std::uint32_t step, const std::string& text) {
    const auto now = static_cast<std::time_t>(CalendarSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    ErrorEntry e;
    e.entry.code = code;
    e.entry.detail = detail;
    e.entry.step = step;
    const int fields[6] = {
        (local.tm_year + 1900) % 100, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
    for (int k = 0; k < 6; ++k) e.entry.time[k] = Bcd(fields[k]);
    e.text = text.substr(0, 64);
    errorLog_.push_back(std::move(e));
    if (errorLog_.size() > kHistoryEntries) errorLog_.erase(errorLog_.begin());
    WriteHistory();
}

// The history file follows the log.
void PlcStores::WriteHistory() {
    std::vector<BreakdownEntry> entries;
    for (const ErrorEntry& e : errorLog_) entries.push_back(e.entry);
    const FileKey key{0, kHistoryFile, kHistoryFileType};
    files_[key] = EncodeBreakdowns(entries);
    Touch(key);
}

bool PlcStores::PowerFailure(std::uint32_t unit) {
    if (unit >= config_.powerUnits) return false;
    ++powerFailures_[unit];
    LogError(kErrorPowerFailure, static_cast<std::uint16_t>(unit), 0, "momentary power failure");
    return true;
}

// The scan times of RUN: the machine keeps the last in SD520.
void PlcStores::CpuScan() {
    ApplyForced();
    EvaluateCondition();
    const auto last = static_cast<std::uint32_t>(machine_.Get(DeviceCode::SD, 520));
    scanMin_ = scanLast_ == 0 && scanMax_ == 0 ? last : std::min(scanMin_, last);
    scanMax_ = std::max(scanMax_, last);
    scanLast_ = last;
}

std::uint32_t PlcStores::HandleCpu(std::uint16_t command, Reader& in, Writer& out) {
    switch (command) {
    case kCpuIdentify: {
        if (in.Left() != 0) return kArgumentInvalid;
        const CpuType& type = machine_.Type();
        out.U32(type.type);
        out.Text(type.name.substr(0, 19));
        out.U16(static_cast<std::uint32_t>(type.extendedCode.size()));
        out.Words(type.extendedCode);
        return kOk;
    }
    case kClockRead: {
        if (in.Left() != 0) return kArgumentInvalid;
        const auto now = static_cast<std::time_t>(CalendarSeconds());
        std::tm local{};
        localtime_r(&now, &local);
        for (const int v : {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_wday, local.tm_hour,
                            local.tm_min, local.tm_sec})
            out.U16(static_cast<std::uint32_t>(v));
        return kOk;
    }
    case kClockWrite: {
        std::uint32_t f[7] = {};
        for (auto& v : f)
            if (!in.U16(v)) return kArgumentInvalid;
        if (in.Left() != 0) return kArgumentInvalid;
        const int year = static_cast<int>(f[0]), month = static_cast<int>(f[1]), day = static_cast<int>(f[2]);
        if (year < 1980 || year > 2079 || month < 1 || month > 12 || day < 1 || day > DaysIn(year, month) ||
            f[4] > 23 || f[5] > 59 || f[6] > 59)
            return kClockInvalid;
        std::tm t{};
        t.tm_year = year - 1900;
        t.tm_mon = month - 1;
        t.tm_mday = day;
        t.tm_hour = static_cast<int>(f[4]);
        t.tm_min = static_cast<int>(f[5]);
        t.tm_sec = static_cast<int>(f[6]);
        t.tm_isdst = -1;
        const std::time_t set = std::mktime(&t);
        if (set == static_cast<std::time_t>(-1)) return kClockInvalid;
        // The calendar runs on with the PLC's clock from the time set.
        calendarBase_ = static_cast<std::int64_t>(set) - static_cast<std::int64_t>(machine_.ClockMs() / 1000);
        if (calendarBase_ == 0) calendarBase_ = -1;  // 0 is "not set yet"
        return kOk;
    }
    case kErrorRead: {
        if (in.Left() != 0) return kArgumentInvalid;
        out.bytes = errorLog_.empty() ? EncodeErrorInformation(BreakdownEntry{}, "")
                                      : EncodeErrorInformation(errorLog_.back().entry, errorLog_.back().text);
        return kOk;
    }
    case kBreakdownRead: {
        std::uint32_t drive = 0;
        std::string name;
        if (!in.U32(drive) || !in.Text(name) || in.Left() != 0) return kArgumentInvalid;
        const auto it = files_.find({drive, name, kHistoryFileType});
        if (it == files_.end()) return kNoFile;
        out.bytes = it->second;
        return kOk;
    }
    case kBreakdownClear: {
        std::uint32_t all = 0, target = 0;
        if (!in.U16(all) || !in.U32(target) || in.Left() != 0) return kArgumentInvalid;
        errorLog_.clear();
        WriteHistory();
        return kOk;
    }
    case kStatusRead: {
        if (in.Left() != 0) return kArgumentInvalid;
        out.U16(RunStateWord(machine_.State()));
        out.U16(keySwitch_);
        out.U16(scanMin_);
        out.U16(scanLast_);
        out.U16(scanMax_);
        return kOk;
    }
    case kCpuInitial: {
        if (in.Left() != 0) return kArgumentInvalid;
        // Back to STOP with the devices as at power-on (the latch relays and the file registers kept).
        machine_.SetState(PlcRunMode::Stop);
        machine_.PowerCycle();
        return kOk;
    }
    case kAllClear: {
        std::uint32_t type = 0;
        if (!in.U32(type) || in.Left() != 0 || type < 1 || type > 3) return kArgumentInvalid;
        machine_.SetState(PlcRunMode::Stop);
        if (type & 1) {
            int count = 0;
            for (const DeviceKind* k = DeviceKinds(count); count > 0; ++k, --count)
                if (machine_.Type().Count(k->code) > 0) machine_.Clear(k->code);
        }
        if (type & 2)
            for (auto it = files_.begin(); it != files_.end();) {
                if (std::get<2>(it->first) == kProgramFileType) {
                    fileInfo_.erase(it->first);
                    it = files_.erase(it);
                } else {
                    ++it;
                }
            }
        return kOk;
    }
    case kPowerUnits: {
        std::uint32_t what = 0;
        if (!in.U8(what) || in.Left() != 0 || what > 1) return kArgumentInvalid;
        if (what == 1) {
            for (std::uint32_t k = 0; k < 16; ++k) out.U16(k < kPowerUnitSlots ? powerFailures_[k] & 0xFFFF : 0);
            return kOk;
        }
        for (std::uint32_t k = 0; k < kPowerUnitSlots; ++k) {
            out.U16(k < config_.powerUnits ? 1 : 0);
            out.U16(0);
            out.U32(powerFailures_[k]);
        }
        return kOk;
    }
    case kSystemInformation: return SystemInformation(in, out);
    case kRegistRelease: {
        if (in.Left() != 0) return kArgumentInvalid;
        for (TracePlace& p : tracePlaces_) p = TracePlace{};
        for (LoggingSetting& s : logging_)
            if (s.state != kLoggingNone) s.state = kLoggingWritten;
        forced_.clear();
        remoteOffline_ = 0;
        deviceOperations_.clear();
        programMonitor_.clear();
        readCondition_ = ConditionWatch{};
        return kOk;
    }
    default: return HandleAccess(command, in, out);
    }
}

std::uint32_t PlcStores::SystemInformation(Reader& in, Writer& out) {
    std::uint32_t what = 0;
    if (!in.U8(what)) return kArgumentInvalid;
    const std::vector<ConstructionUnit> units = ConstructionUnits();
    std::uint32_t value = 0, first = 0;
    switch (what) {
    case 0: {  // card information
        if (in.Left() != 0) return kArgumentInvalid;
        for (std::size_t k = 0; k < 512; ++k) out.U16(k < units.size() && !units[k].removed ? 1 : 0);
        for (std::size_t k = 0; k < 512; ++k) out.U16(k < units.size() ? units[k].properCode : 0);
        for (std::size_t k = 0; k < 64; ++k) out.U16(0);
        return kOk;
    }
    case 1:  // system data: the system areas of raw memory
        if (in.Left() != 0) return kArgumentInvalid;
        for (const std::uint32_t v : {0x1000u, 0x0000u, 0x1000u, 0x1000u, 0x0800u, 0x2000u, 0x0800u, 0x2800u})
            out.U32(v);
        return kOk;
    case 2:  // multiple-CPU information: one CPU
        if (in.Left() != 0) return kArgumentInvalid;
        out.U32(0);
        out.U16(machine_.State() == PlcRunMode::Run ? 0 : machine_.State() == PlcRunMode::Stop ? 1 : 2);
        out.Words({static_cast<std::uint16_t>(machine_.Type().type), 0, 0, 0});
        return kOk;
    case 3: {  // the ROM transfer
        if (!in.U32(value) || in.Left() != 0 || value == kRomDrive) return kArgumentInvalid;
        std::vector<std::pair<FileKey, std::vector<std::uint8_t>>> copies;
        for (const auto& [key, bytes] : files_)
            if (std::get<0>(key) == value) copies.push_back({{kRomDrive, std::get<1>(key), std::get<2>(key)}, bytes});
        for (auto& [key, bytes] : copies) {
            files_[key] = std::move(bytes);
            Touch(key);
        }
        return kOk;
    }
    case 4: {  // a product number
        if (!in.U32(value) || in.Left() != 0) return kArgumentInvalid;
        char number[17] = {};
        if (value == 0)
            std::snprintf(number, sizeof number, "TWR%04X-CPU0001", machine_.Type().type & 0xFFFF);
        else if (value - 1 < units.size())
            std::snprintf(number, sizeof number, "TWR%04X-U%02u0001", units[value - 1].properCode, (value - 1) % 100);
        else
            return kNoStation;
        std::string text(number);
        text.resize(16, ' ');
        out.bytes.insert(out.bytes.end(), text.begin(), text.end());
        return kOk;
    }
    case 5:  // option units: none
        if (in.Left() != 0) return kArgumentInvalid;
        out.U16(0);
        return kOk;
    case 6: {  // the intelligent units' error logs
        if (in.Left() != 0) return kArgumentInvalid;
        std::uint32_t with = 0, all = 0;
        for (const ConstructionUnit& u : units) {
            with += u.log.empty() ? 0 : 1;
            all += static_cast<std::uint32_t>(u.log.size());
        }
        out.U32(with);
        out.U32(all);
        out.U32(kUnitLogEntries);
        return kOk;
    }
    case 7: {
        if (!in.U32(value) || !in.U32(first) || in.Left() != 0) return kArgumentInvalid;
        if (value >= units.size()) return kNoStation;
        const ConstructionUnit& u = units[value];
        const std::size_t from = std::min<std::size_t>(first, u.log.size());
        const std::size_t n = u.log.size() - from;
        out.U32(static_cast<std::uint32_t>(n));
        out.U32(0);
        out.U16(u.properCode);
        out.U16(u.startIo);
        for (std::size_t k = from; k < u.log.size(); ++k) {
            out.U16(u.log[k].code);
            out.U16(u.log[k].detail);
            out.bytes.insert(out.bytes.end(), u.log[k].time, u.log[k].time + 6);
        }
        return kOk;
    }
    case 8:
        if (in.Left() != 0) return kArgumentInvalid;
        for (auto& u : constructionUnits_) u.second.log.clear();
        return kOk;
    default: return kArgumentInvalid;
    }
}

}  // namespace twr::plc
