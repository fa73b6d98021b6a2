// Runs one routine of the communication layer the way its callers expect: a run-time error is
// reported with "0039" (never raised again from the report) and the routine gives 0.
#pragma once
#include "app/message_service.h"
#include "platform/text/vb_error.h"
#include "platform/wintypes.h"

namespace twr::comm {

template <typename R = LONG, typename F>
R Guarded(F f) {
    try {
        return f();
    } catch (const vb::VbError& e) {
        try {
            app::ReportRunTimeError(e);
        } catch (const vb::VbError&) {
        }
        return 0;
    }
}

}  // namespace twr::comm
