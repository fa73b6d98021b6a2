// The COM face of the simulated amplifier: class SvCommServer with its twelve interfaces, the
// ISvServerEvents connection point and a control interface for tests and scripts.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "outside/svcomm/amplifier.h"
#include "outside/svcomm/sv_interfaces.h"
#include "outside/svcomm/sv_sim_control.h"
#include "platform/com/connection_point.h"
#include "platform/com/server.h"
#include "platform/com/typelib.h"

namespace twr::svcomm {

// Older builds of the server class (answered by the same object; their changed interfaces are
// answered by the current ones, whose method lists begin with theirs).
inline constexpr CLSID CLSID_SvCommServer294 = twr::com::MakeGuid("{37A3904F-019E-4273-A123-6EBF4EA90651}");
inline constexpr CLSID CLSID_SvCommServer295 = twr::com::MakeGuid("{9D4930A9-3FB2-49E7-B869-D331C0D7E587}");
inline constexpr CLSID CLSID_SvCommServer296 = twr::com::MakeGuid("{3AC1963C-802E-45E3-8F37-AADDA609D98D}");
inline constexpr IID IID_ISvConnectionOld = twr::com::MakeGuid("{F2BEF919-358B-408B-A6AA-E524C46B43B8}");
inline constexpr IID IID_ISvSystemOld = twr::com::MakeGuid("{E2229BF1-245B-4875-9264-D9AAFC39AB22}");
inline constexpr IID IID_ISvParameter294 = twr::com::MakeGuid("{048F370B-32CB-4A2E-8F89-9BB351DCBE73}");
inline constexpr IID IID_ISvParameter295 = twr::com::MakeGuid("{C708EB93-62E7-48C1-9151-36056BEBBF04}");
inline constexpr IID IID_ISvTestRunOld = twr::com::MakeGuid("{5A9C8729-C1CB-4F5A-96D4-77308C58C761}");

twr::com::Module& ServerModule();
const twr::com::TypeLibDesc& ServerTypeLib();

// Creates one SvCommServer (the class factory's creator).
HRESULT CreateSvCommServer(IUnknown* outer, REFIID riid, void** ppv);

}  // namespace twr::svcomm
