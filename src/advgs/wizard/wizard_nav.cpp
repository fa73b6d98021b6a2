/*
 * Moves the wizard between its seven pages. Next and a flow-chart click first pass
 * CheckChangeFrame; Back skips it. All three then run ProcessEachFrame for the preparing work and
 * SwitchPage for the visible change, which ends with the notice of PostProcessEachFrame. The
 * shared HeaPageDone flags steer these steps: CheckChangeFrame and ProcessEachFrame set some of
 * them, CheckEraseProduct clears them when settings change, and SetFrameIndex derives the furthest
 * page from them.
 */
#include "advgs/wizard/wizard_nav.h"

#include <cstdio>
#include <cstdlib>

#include "advgs/records/value_ranges.h"
#include "app/message_service.h"
#include "app/shared_tables.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

namespace {

constexpr char kPlainSuffix[] = ".bmp";
constexpr char kCurrentSuffix[] = "_or.bmp";

void SetCurrentPage(WizardState& s, WizardPageView& view, std::int32_t page) {
    s.FrameIndex = page;
    view.FrameIndexChanged(page);
}

// Reads FrameIndex, not a page argument, so FrameIndex has to be up to date before the call. Page
// 0 has no Back; the last page has no Next and shows the third button instead.
void ShowButtonsOf(WizardState& s, WizardPageView& view) {
    if (s.FrameIndex == 0) {
        view.ShowPageButtons(true, false, false);
    } else if (s.FrameIndex == kLastWizardPage) {
        view.ShowPageButtons(false, true, true);
    } else {
        view.ShowPageButtons(true, true, false);
    }
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// After a run-time error part-way through a page change: the page the change started from is
// shown again with its current-page picture, the other one hidden with its plain one.
void ShowStartPageAgain(WizardState& s, WizardPageView& view, std::int32_t from, std::int32_t to) {
    // A flow-chart click on the current page gives `to` equal to `from`; that page must not be
    // hidden, and an index outside the pages must not reach FlowImageFiles.
    if (to != from && to >= 0 && to < kWizardPages) {
        view.ShowPageFrame(to, false);
        std::string& path = s.FlowImageFiles[static_cast<std::size_t>(to)];
        // 7 is the length of "_or.bmp": "a_or.bmp" becomes "a.bmp".
        if (EndsWith(path, kCurrentSuffix)) path = path.substr(0, path.size() - 7) + kPlainSuffix;
        // This already runs as the recovery from an error, so a second picture failure is
        // swallowed; otherwise the start page and its buttons would not be restored.
        try {
            view.ShowNodePicture(to, path);
        } catch (const vb::VbError&) {
        }
    }
    SetCurrentPage(s, view, from);
    view.ShowPageFrame(from, true);
    std::string& path = s.FlowImageFiles[static_cast<std::size_t>(from)];
    // "_or.bmp" also ends in ".bmp", so the longer suffix is ruled out first; without that,
    // "a_or.bmp" would turn into "a_or_or.bmp".
    if (!EndsWith(path, kCurrentSuffix) && EndsWith(path, kPlainSuffix))
        path = path.substr(0, path.size() - 4) + kCurrentSuffix;
    try {
        view.ShowNodePicture(from, path);
    } catch (const vb::VbError&) {
    }
    ShowButtonsOf(s, view);
}

// Leaves `from`, enters `to` and runs the notice after it. On a run-time error the start page is
// shown again.
bool SwitchPage(WizardState& s, WizardPageView& view, std::int32_t from, std::int32_t to) {
    bool left = false;
    try {
        // Set before MoveFrame, because that call hides the frame first and can then raise an
        // error at the picture.
        left = true;
        MoveFrame(s, view, 1, from);
        // Stands between the two moves because MoveFrame ends by setting the buttons from
        // FrameIndex; the second call must already see the new page.
        SetCurrentPage(s, view, to);
        MoveFrame(s, view, 0, to);
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        if (left) ShowStartPageAgain(s, view, from, to);
        return false;
    }
    // The page has changed by now, so the outcome of the notice does not affect the answer.
    PostProcessEachFrame(s, to);
    return true;
}

void Refuse(const char* number) { app::ShowMessage(number, "", app::kStyleExclamation, 0); }

}  // namespace

// The offset grows only for pages in the flow, so the nodes close up. With pages 3 and 4 out, the
// tops are 200, 1200, 2200, 10000, 10000, 3200 and 4200. The entry for page 0 is not read.
std::array<int, kWizardPages> FlowNodeTops(const std::array<bool, kWizardPages>& frameEnable) {
    std::array<int, kWizardPages> tops{};
    tops[0] = 200;
    int t = 200;
    for (int i = 1; i < kWizardPages; ++i) {
        if (frameEnable[static_cast<std::size_t>(i)]) {
            t += 1000;
            tops[static_cast<std::size_t>(i)] = t;
        } else {
            tops[static_cast<std::size_t>(i)] = kOutOfView;
        }
    }
    return tops;
}

bool ChangeFrameArray(WizardState& s, WizardPageView& view) {
    try {
        for (int page : {0, 1, 2, 5, 6}) s.FrameEnable[static_cast<std::size_t>(page)] = true;
        s.FrameEnable[3] = !HeaEditData.AutoRun;
        s.FrameEnable[4] = !HeaEditData.AutoRun;
        // Comes after the flags because the layout is made for FrameEnable.
        view.LayoutFlowchart();
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// From page 2 with pages 3 and 4 out of the flow this gives 5. When no page follows it gives
// kWizardPages, which is not a valid index, so a caller has to test for it first.
std::int32_t NextFlowPage(const WizardState& s) {
    std::int32_t t = s.FrameIndex + 1;
    while (t < kWizardPages && !s.FrameEnable[static_cast<std::size_t>(t)]) ++t;
    return t;
}

// The search stops at page 0 without testing its flag. From page 0 the result would be -1, which
// CommandBackFrame prevents by returning early.
std::int32_t BackFlowPage(const WizardState& s) {
    std::int32_t t = s.FrameIndex - 1;
    while (t > 0 && !s.FrameEnable[static_cast<std::size_t>(t)]) --t;
    return t;
}

// The tests climb from page 0 upwards, so the first unfinished page decides which message appears,
// and a jump over several pages passes each file check on the way. A page marked finished here
// stays so even if a later test refuses the move.
bool CheckChangeFrame(WizardState& s, WizardPageView& view, std::int32_t next) {
    try {
        const bool autoRun = s.ConditionsHea.AutoRun;
        if (next > 0 && !HeaPageDone[0]) {
            Refuse("0470");
            return false;
        }
        if (next > 1 && !HeaPageDone[1]) {
            if (!view.CheckHgfFile()) return false;
            HeaPageDone[1] = true;
        }
        if (next > 2 && !HeaPageDone[2]) {
            if (!view.CheckCommandFile()) return false;
            HeaPageDone[2] = true;
        }
        // In the combined run pages 3 and 4 are not finished one by one, so their flags are not
        // demanded.
        if (next > 3 && !HeaPageDone[3] && !autoRun) {
            Refuse("0424");
            return false;
        }
        if (next > 4 && !HeaPageDone[4] && !autoRun) {
            Refuse("0425");
            return false;
        }
        if (next > 5 && !HeaPageDone[5]) {
            Refuse("0426");
            return false;
        }
        // Here -1 means no result; either a selected or a recommended one is enough to go on.
        if (next > 5 && s.OnGsHea.SelectedResult == -1 && s.OnGsHea.RecommendedResult == -1) {
            Refuse("0481");
            return false;
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// The branches form one chain, so at most one piece of work runs per call and their order matters.
// The flags keep finished work from being repeated when the user comes back to a page.
bool ProcessEachFrame(WizardState& s, WizardPageView& view, std::int32_t next) {
    try {
        app::HeaMeasureRequest = {false, false};
        const bool autoRun = s.ConditionsHea.AutoRun;
        if (next <= 1) {
            // nothing before these pages
        } else if (HeaPageDone[1] && !HeaPageDone[2]) {
            view.CopyHgfFile();
        } else if (next >= 3 && HeaPageDone[2] && !HeaPageDone[3] && !autoRun) {
            if (!view.ProcessBeforeFBtuneFrame()) return false;
        } else if (next >= 4 && HeaPageDone[3] && !HeaPageDone[4] && !autoRun) {
            if (!view.ProcessBeforeOffGsFrame()) return false;
        } else if (next >= 5 && !HeaPageDone[4] && !HeaPageDone[5] && autoRun) {
            // Page changes stay locked while the modal dialog runs. The catch block unlocks them
            // as well, so an error in the run cannot leave the wizard stuck.
            view.FrameChangeEnable(false);
            view.OnGsFrameEnable(false, true);
            HeaEditData = s.ConditionsHea;
            view.RunFbTuneAndOffGs();
            view.FrameChangeEnable(true);
            // Tested after the unlocking, so a stopped run leaves the user on the current page
            // with page changes allowed.
            if (s.AutoTuneCancelFlg) return false;
            view.RefreshOnGsGrid();
            view.ShowOnGsGraphButton(s.OnGsHea.SaveGraphs);
        } else if (next >= 5 && HeaPageDone[4] && !HeaPageDone[5] && !autoRun) {
            view.RefreshOnGsGrid();
            view.ShowOnGsGraphButton(s.OnGsHea.SaveGraphs);
            view.OnGsFrameEnable(false, true);
        } else if (next == kLastWizardPage && !HeaPageDone[6]) {
            if (!view.BuildFinalPage()) return false;
            // Set only after the build succeeded; the page is then not built again until
            // CheckEraseProduct clears the flag.
            HeaPageDone[6] = true;
        }
        view.CloseFbCursorIfActive();
        return true;
    } catch (const vb::VbError& e) {
        // A failed step must not leave the page changes locked.
        view.FrameChangeEnable(true);
        ShowFailure(e.description);
        return false;
    }
}

bool PostProcessEachFrame(WizardState& s, std::int32_t page) {
    try {
        if (page == 5 && !HeaPageDone[5] && s.ConditionsHea.AutoRun)
            app::ShowMessage("0471", "", app::kStyleInformation, 0);
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// Works on a copy of the path and stores it after the picture has loaded. If loading raises an
// error, FlowImageFiles still names the old picture although the frame has already been switched;
// SwitchPage catches that and restores the start page.
void MoveFrame(WizardState& s, WizardPageView& view, int onOff, std::int32_t page) {
    std::string path = s.FlowImageFiles[static_cast<std::size_t>(page)];
    if (onOff == 0) {
        view.ShowPageFrame(page, true);
        if (EndsWith(path, kPlainSuffix) && !EndsWith(path, kCurrentSuffix))
            path = path.substr(0, path.size() - 4) + kCurrentSuffix;
    } else {
        view.ShowPageFrame(page, false);
        if (EndsWith(path, kCurrentSuffix)) path = path.substr(0, path.size() - 7) + kPlainSuffix;
    }
    view.ShowNodePicture(page, path);
    s.FlowImageFiles[static_cast<std::size_t>(page)] = path;
    ShowButtonsOf(s, view);
}

bool CommandNextFrame(WizardState& s, WizardPageView& view) {
    const std::int32_t from = s.FrameIndex;
    const std::int32_t to = NextFlowPage(s);
    // On the last page there is nothing to go to, and the index would lie past the arrays.
    if (to >= kWizardPages) return false;
    if (!CheckChangeFrame(s, view, to)) return false;
    if (!ProcessEachFrame(s, view, to)) return false;
    return SwitchPage(s, view, from, to);
}

bool CommandBackFrame(WizardState& s, WizardPageView& view) {
    const std::int32_t from = s.FrameIndex;
    if (from <= 0) return false;
    if (!ProcessEachFrame(s, view, from - 1)) return false;
    return SwitchPage(s, view, from, BackFlowPage(s));
}

bool FlowClick(WizardState& s, WizardPageView& view, std::int32_t page) {
    if (page < 0 || page >= kWizardPages) return false;
    if (!CheckChangeFrame(s, view, page)) return false;
    if (!ProcessEachFrame(s, view, page)) return false;
    return SwitchPage(s, view, s.FrameIndex, page);
}

// The question comes before any flag is cleared, so Cancel leaves everything as it was. For page 4
// with pages 4 and 5 finished, it names texts 6 and 7, then clears flags 4, 5 and 6 and keeps 0 to
// 3.
bool CheckEraseProduct(WizardState& s, WizardPageView& view, std::int32_t page) {
    try {
        const auto& t = s.WizardText;
        std::string detail;
        if (page <= 3) {
            if (HeaPageDone[3]) {
                detail = t[5];
                if (HeaPageDone[4]) {
                    detail += ", " + t[6];
                    if (HeaPageDone[5]) detail += ", " + t[7];
                }
            }
        } else if (page == 4) {
            if (HeaPageDone[4]) {
                detail = t[6];
                if (HeaPageDone[5]) detail += ", " + t[7];
            }
        } else if (page == 5) {
            if (HeaPageDone[5]) detail = t[7];
        }
        // With no finished results to name, the user is not asked and the clearing goes straight
        // on.
        if (!detail.empty() &&
            app::ShowMessage("0420", detail, app::kStyleOkCancelExclamation, 0) == app::kButtonCancel)
            return false;
        // Only a negative page clears this flag too, which resets all seven.
        if (page < 0) HeaPageDone[0] = false;
        if (page <= 1) HeaPageDone[1] = false;
        if (page <= 2) HeaPageDone[2] = false;
        if (page <= 3) {
            HeaPageDone[3] = false;
            view.OnInitialFBtuneFrame();
        }
        if (page <= 4) {
            HeaPageDone[4] = false;
            view.OnInitialOffGsFrame();
        }
        if (page <= 5) {
            HeaPageDone[5] = false;
            // The final page is cleared along with page 5, so it is built again from the new
            // results.
            HeaPageDone[6] = false;
            view.OnInitialOnGsFrame();
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

// The first unfinished page sets the limit, and an index already below it stays. With pages 0 to 2
// finished and AutoRun off, 6 is lowered to 3.
bool SetFrameIndex(const WizardState& s, std::int32_t& index) {
    const bool autoRun = s.ConditionsHea.AutoRun;
    if (!HeaPageDone[0]) {
        index = 0;
    } else if (!HeaPageDone[1]) {
        if (index > 1) index = 1;
    } else if (!HeaPageDone[2]) {
        if (index > 2) index = 2;
    } else if (!autoRun && !HeaPageDone[3]) {
        if (index > 3) index = 3;
    } else if (!autoRun && !HeaPageDone[4]) {
        if (index > 4) index = 4;
    } else if (autoRun && !HeaPageDone[3]) {
        // In the combined run page 3 is out of the flow, so a higher index falls back to page 2.
        if (index > 3) index = 2;
    } else if (autoRun && !HeaPageDone[4]) {
        if (index > 4) index = 2;
    } else if (!HeaPageDone[5]) {
        if (index > 5) index = 5;
    } else if (!HeaPageDone[6]) {
        if (index > 6) index = 6;
    }
    return true;
}

void MarginToGPMargin(const std::string& margin, std::string& gainMargin, std::string& phaseMargin) {
    if (margin.empty()) return;
    std::string plain = margin;
    // strtod expects a point in the C locale, so a comma is accepted by replacing it. "12,5" gives
    // 0.125, hence a phase margin of 45 and a gain margin of 7.5.
    for (char& c : plain)
        if (c == ',') c = '.';
    const double x = std::strtod(plain.c_str(), nullptr) / 100.0;
    auto decimal = [](double v) {
        char buffer[32];
        // Fifteen digits hide binary rounding noise, and %g drops trailing zeros.
        std::snprintf(buffer, sizeof buffer, "%.15g", v);
        return text::ToLocaleDecimalText(buffer);
    };
    phaseMargin = decimal(x * 360.0);
    gainMargin = decimal(x * 60.0);
}

}  // namespace twr::advgs
