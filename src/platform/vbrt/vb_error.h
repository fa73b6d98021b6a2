// Run-time errors (VbError, VbErrorText, the error numbers). Defined in the text layer, the
// lowest layer that raises them, so both layers and every caller share one error type.
#pragma once
#include "platform/text/vb_error.h"
