#include "platform/com/automation_forward.h"

namespace twr::com {

bool CopyText(BSTR* target, const OLECHAR* source) {
    BSTR copy = SysAllocString(source ? source : u"");
    if (!copy) return false;
    if (*target) SysFreeString(*target);
    *target = copy;
    return true;
}

TextCopyFn& TextCopyHook() {
    static TextCopyFn hook = &CopyText;
    return hook;
}

bool CheckVector(SAFEARRAY* psa, VARTYPE vt, LONG& count) {
    if (!psa || SafeArrayGetDim(psa) != 1) return false;
    if (vt != VT_EMPTY) {
        VARTYPE have = VT_EMPTY;
        if (FAILED(SafeArrayGetVartype(psa, &have)) || have != vt) return false;
    }
    LONG lower = 0, upper = -1;
    if (FAILED(SafeArrayGetLBound(psa, 1, &lower)) || FAILED(SafeArrayGetUBound(psa, 1, &upper)) || lower != 0)
        return false;
    count = upper + 1;
    return true;
}

}  // namespace twr::com
