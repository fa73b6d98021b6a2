/*
 * Turns a run-time error, a bad container index or exhausted memory thrown inside a step into
 * message "0039" and false; other exception types pass through, and changes made before the throw
 * stay.
 */
#include "advgs/engine/engine_errors.h"

#include <new>
#include <stdexcept>
#include <string>

#include "app/message_service.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

void ShowEngineFailure(int number) { app::ShowMessage("0039", std::to_string(number), app::kStyleExclamation, 0); }

bool RunEngineStep(const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const vb::VbError& e) {
        ShowEngineFailure(e.number);
    } catch (const std::out_of_range&) {
        ShowEngineFailure(vb::VbErrSubscript);
    } catch (const std::bad_alloc&) {
        ShowEngineFailure(vb::VbErrOutOfMemory);
    }
    return false;
}

}  // namespace twr::advgs
