#include "servo_server/tssvaut.h"
#include "outside/svcomm/sv_interfaces.h"

namespace twr::servo {

using twr::com::MakeGuid;

namespace {
constexpr IID kConnectionOld = MakeGuid("{F2BEF919-358B-408B-A6AA-E524C46B43B8}");
constexpr IID kSystemOld = MakeGuid("{E2229BF1-245B-4875-9264-D9AAFC39AB22}");
constexpr IID kTestRunOld = MakeGuid("{5A9C8729-C1CB-4F5A-96D4-77308C58C761}");
}  // namespace

const BuildIdentity Build297{"TsSvAut297", "TsSvAut.DispTsSvCommunication.13",
                             MakeGuid("{4AE3B085-F64E-4538-BD4C-CF09B2EB1C4D}"), IDispTsSvCommunication::kIid,
                             MakeGuid("{8B33F8DE-0176-4FFD-ABCB-D4D3259C0912}"),
                             "{8B33F8DE-0176-4ffd-ABCB-D4D3259C0912}", "TsSvAut 2.97 Type Library", 214,
                             twr::svcomm::CLSID_SvCommServer, ISvConnection::kIid, ISvSystem::kIid,
                             ISvParameter::kIid, ISvTestRun::kIid, true};

const BuildIdentity Build296{"TsSvAut296", "TsSvAut.DispTsSvCommunication.12",
                             MakeGuid("{3FBD1871-0D31-48f3-872B-30CEDF28DFC7}"),
                             MakeGuid("{256A98AB-1B2E-4CF3-9141-8A71F742E1F2}"),
                             MakeGuid("{88CFA165-7CCC-4baa-B1EC-23B36B74EA20}"),
                             "{88CFA165-7CCC-4baa-B1EC-23B36B74EA20}", "TsSvAut 2.96 Type Library", 207,
                             MakeGuid("{3AC1963C-802E-45E3-8F37-AADDA609D98D}"), ISvConnection::kIid,
                             ISvSystem::kIid, ISvParameter::kIid, kTestRunOld, true};

const BuildIdentity Build295{"TsSvAut295", "TsSvAut.DispTsSvCommunication.11",
                             MakeGuid("{8B2038A4-D9A6-45b0-84B9-188D663052DE}"),
                             MakeGuid("{F3CD1784-8B8B-41E8-BFA9-651039F9DA86}"),
                             MakeGuid("{79F30032-AE67-4a1d-BB75-78967E205816}"),
                             "{79F30032-AE67-4a1d-BB75-78967E205816}", "TsSvAut 2.95 Type Library", 200,
                             MakeGuid("{9D4930A9-3FB2-49E7-B869-D331C0D7E587}"), kConnectionOld, kSystemOld,
                             MakeGuid("{C708EB93-62E7-48C1-9151-36056BEBBF04}"), kTestRunOld, false};

const BuildIdentity Build294{"TsSvAut294", "TsSvAut.DispTsSvCommunication.10",
                             MakeGuid("{711BB13F-448F-4081-AC03-5BD01401AC15}"),
                             MakeGuid("{974B61C1-B74D-4E57-AE3D-45A4627D2383}"),
                             MakeGuid("{50CAA969-59C9-4a76-9151-78185E85FB9D}"),
                             "{50CAA969-59C9-4a76-9151-78185E85FB9D}", "TsSvAut 2.94 Type Library", 199,
                             MakeGuid("{37A3904F-019E-4273-A123-6EBF4EA90651}"), kConnectionOld, kSystemOld,
                             MakeGuid("{048F370B-32CB-4A2E-8F89-9BB351DCBE73}"), kTestRunOld, false};

}  // namespace twr::servo
