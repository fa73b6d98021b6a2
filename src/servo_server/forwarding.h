// The servo server's forwarding members use the generic automation conversions of the COM layer.
#pragma once
#include "platform/com/automation_forward.h"
#include "servo_server/tssvaut.h"

namespace twr::servo {

using com::Arg;
using com::CopyText;
using com::Forward;
using com::TextCopyFn;
using com::TextCopyHook;

}  // namespace twr::servo
