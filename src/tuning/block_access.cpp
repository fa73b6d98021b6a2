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
    if (!((result == -1 || result > 0) && valueType != 0)) {
        if (result != 0) comm::CheckComResult(result, "", nullptr, nullptr, nullptr, 0);
        // A read that failed with a run-time error (0) or an empty value refuses as well.
        return result == -1 ? 0 : result;
    }
    static constexpr std::array<const char*, 7> kUse1 = {"000F", "00AB", "0ABC", "ABCD", "100F", "10AB", "1ABC"};
    const std::string mode = params::NormaliseControlMode(text::Trim(value));
    if (use == 1) {
        for (const char* accepted : kUse1) {
            if (mode == accepted) return -1;
        }
    }
    if (quiet == 0) app::ShowMessage("0171", "000F", app::kStyleExclamation, 0);
    return 0;
}

}  // namespace twr::tuning
