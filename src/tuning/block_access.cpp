#include "tuning/block_access.h"

#include <array>
#include <string>

#include "app/message_service.h"
#include "comm/param_io.h"
#include "comm/result_checker.h"
#include "params/control_mode.h"
#include "platform/text/vb_string.h"

namespace twr::tuning {

LONG ChkParamBlockAccess(std::int16_t use, std::int16_t quiet) {
    LONG valueType = 0;
    std::string value;
    const LONG result = comm::ReadParameter("0", "19", valueType, value);
    if (result != 0 && ((result < 0 && result != -1) || valueType == 0)) {
        comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        // A success without a value type is no answer either; -1 would read as allowed.
        return result == -1 ? 0 : result;
    }
    // A read that ended with a run-time error (0) is judged as an empty value: refused.
    if (result == 0) value.clear();
    static constexpr std::array<const char*, 7> kUse1 = {"000F", "00AB", "0ABC", "ABCD", "100F", "10AB", "1ABC"};
    static constexpr std::array<const char*, 4> kUse2 = {"000F", "00AB", "0ABC", "ABCD"};
    const std::string mode = value.empty() ? std::string() : params::NormaliseControlMode(text::Trim(value));
    const auto accepted = [&mode](const auto& list) {
        for (const char* entry : list) {
            if (mode == entry) return true;
        }
        return false;
    };
    if ((use == 1 && accepted(kUse1)) || (use == 2 && accepted(kUse2))) return -1;
    if (quiet == 0) app::ShowMessage("0171", "000F", app::kStyleExclamation, 0);
    return 0;
}

}  // namespace twr::tuning
