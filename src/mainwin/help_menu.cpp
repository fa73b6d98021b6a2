/*
 * Finds the help topic for the window the user works in and shows it. The form's name is looked up
 * in a fixed table, except for three names whose topic depends on the wizard page passed in with
 * them. Both ways in, the F-style request on the main window and row 0 of the Help menu, end in
 * the free ShowHelp, which reads the active form and the page at the moment of the call. The only
 * state kept is the table, filled on first use and constant after that.
 */
#include "mainwin/help_menu.h"

#include <map>

#include "advgs/gui/wizard_page.h"
#include "app/help_topics.h"
#include "mainwin/mdimain_frm.h"
#include "mainwin/menu_model.h"
#include "platform/forms/form.h"

namespace twr::mainwin {

namespace {

const std::map<std::string, std::int32_t>& TopicTable() {
    // The lambda runs once, on the first call; later calls return the same map.
    static const std::map<std::string, std::int32_t> table = [] {
        std::map<std::string, std::int32_t> t;
        auto add = [&t](std::int32_t topic, std::initializer_list<const char*> names) {
            // emplace keeps the entry that is already there, so a name listed under two topics
            // would keep the first one without notice.
            for (const char* name : names) t.emplace(name, topic);
        };
        add(30, {"ProNewMake_frm"});
        add(70, {"rotrea_frm", "sysinfo_frm", "inertia_frm"});
        add(80, {"paralist2_frm"});
        add(90, {"TestSel_frm"});
        add(200, {"version_frm"});
        add(210, {"sysset_frm"});
        add(212, {"autoope_frm"});
        add(214, {"monidsp_frm"});
        add(215, {"DidoFunc_frm"});
        add(216, {"DidoOption_frm"});
        add(217, {"highmoni_frm", "highsel_frm"});
        add(218, {"moniMlt_frm", "moniMltSel_frm"});
        add(220, {"graph2_frm"});
        add(222, {"graph2Sel_frm"});
        add(233, {"graph3_frm"});
        add(234, {"graphFFT_frm"});
        add(240, {"alarm_frm"});
        add(242, {"alarmhis_frm"});
        add(244, {"alarmdsp_frm"});
        add(247, {"absdata_frm"});
        add(248, {"sysMklist_frm"});
        add(249, {"vcauto_frm"});
        add(252, {"name_frm"});
        add(253, {"AmpChk_frm", "AmpChkAns_frm", "AmpChkDetl_frm", "AmpChkRun_frm", "AmpChkStop_frm"});
        add(254, {"paramet_frm"});
        add(255, {"PrCnv_frm", "PrCnvRslt_frm"});
        add(256, {"ParaMlt_frm"});
        add(257, {"DidoDevSet_frm", "DidoDevLst_frm", "DidoDevChk_frm"});
        add(258, {"ParaCopy_frm"});
        add(260, {"jogope_frm"});
        add(262, {"posope_frm"});
        add(264, {"motor_frm"});
        add(266, {"TestDo_frm"});
        add(267, {"prgope_frm"});
        add(268, {"prgedit_frm"});
        add(269, {"stepsend_frm"});
        add(270, {"macana_frm"});
        add(276, {"manaope_frm"});
        add(283, {"macanacl_frm", "macanapr_frm"});
        add(303, {"gainsearchwiz1_frm", "gainsearchwiz2_frm", "inpset_frm"});
        add(306, {"gainplot_frm", "bfgainserch_frm", "gainsearch_frm"});
        add(307, {"gain_frm"});
        add(310, {"msimu_frm"});
        add(312, {"frmICHI"});
        add(314, {"msimumot_frm"});
        add(318, {"msimGraph_frm"});
        add(340, {"robust_frm", "robust_paramet_frm", "graphRobust_frm", "robustwiz_frm", "robust_flg_frm"});
        add(350, {"closedfc_frm", "closdselectfc_frm"});
        add(351, {"closedre_frm", "closdselectre_frm", "closedreinf_frm"});
        add(352, {"PointDt_frm", "PointPri"});
        add(370, {"prgope2_frm"});
        add(371, {"prgedit2_frm"});
        add(702, {"TunAuto_frm"});
        add(708, {"TunMnul_frm"});
        add(716, {"TunComFltPT_frm", "TunComFltVT_frm"});
        add(718, {"TunFltrMnul_frm", "TunFltrMnDtl_frm"});
        add(720, {"TunGainSet_frm"});
        add(721, {"TunVrfMnul_frm"});
        add(722, {"TunAmpPrMoni_frm"});
        add(724, {"TunWtPr_frm", "TunCmpErr_frm"});
        return t;
    }();
    return table;
}

// The wizard's pages 0 to 6; page 3 has topic 736 (735 is not used).
std::int32_t WizardTopic(std::int16_t page) {
    static constexpr std::int32_t kPageTopics[] = {732, 733, 734, 736, 737, 738, 739};
    // The range test guards the array index: page 3 reads entry 3 and gives 736, while -1 or 7
    // gives 730.
    if (page < 0 || page > 6) return 730;
    return kPageTopics[page];
}

}  // namespace

std::int32_t HelpTopicOfWindow(const std::string& windowName, std::int16_t wizardPage) {
    // These names are tested before the table, which does not hold them; without this branch they
    // would end at topic 10.
    if (windowName == "DivoDevUDE_frm" || windowName == "HeaGS_frm" || windowName == "HeaOutPutGpf_frm")
        return WizardTopic(wizardPage);
    const auto& table = TopicTable();
    const auto it = table.find(windowName);
    return it == table.end() ? 10 : it->second;
}

void ShowHelp() {
    const forms::Form* active = forms::ActiveForm();
    // The page is passed for whatever form is active; HelpTopicOfWindow ignores it unless the name
    // is one of its three special ones.
    const std::int32_t topic = active ? HelpTopicOfWindow(active->Name(), advgs::WizardFrameIndex()) : 10;
    app::FindHelpTopic(topic, 0, 0, 0);
}

// The namespace must be written out: a plain ShowHelp() would find this member again and recurse
// without end.
void mdimain_frm::ShowHelp() { mainwin::ShowHelp(); }

// The Help menu: row 0 the help of the active window, row 1 the version window.
void mdimain_frm::submenu11_Click(int index) {
    // This is the column in the menu tables, not the number 11 of the item array; the two are
    // numbered separately.
    constexpr int kHelp = 9;
    const int row = RowOfItem(kHelp, index);
    if (row == 0)
        mainwin::ShowHelp();
    else if (row == 1)
        OpenFeatureWindow(kHelp, 1, "version_frm");
}

}  // namespace twr::mainwin
