#include "advgs/records/hea_init.h"

#include <exception>
#include <vector>

#include "advgs/records/param_lists.h"
#include "advgs/records/search_values.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/screen_text.h"
#include "platform/text/decimal_symbol.h"
#include "platform/text/vb_error.h"

namespace twr::advgs {

std::string MarginPresetGain1;
std::string MarginPresetPhase1;
std::string MarginPresetGain2;
std::string MarginPresetPhase2;

namespace {

// Room for the block's texts (element 0 unused).
constexpr std::size_t kRecordTextCount = 101;

const char* const kGainAbbrevs[] = {"GD2", "PG1", "PG2", "VG2", "VIC"};
const char* const kFilterAbbrevs[] = {"FILT", "NH1", "NHQ1", "NH2", "NHQ2", "VFBF", "LPF"};
const char* const kVibSupAbbrevs[] = {"VRFT", "VRF1", "VRF2"};
const char* const kSystemAbbrevs[] = {"STY",  "FBP",  "CMX",  "CDV",  "ATU",  "TLP",  "TLN",  "BLK",  "PST", "FFC",
                                      "FFCF", "VRF3", "VRF4", "BOP1", "TGW1", "TGW2", "TGW3", "COP3", "LIM", "LID"};
const char* const kFinalAbbrevs[] = {"ATU", "RSP", "FILT", "VRFT", "GD2",  "PG1",  "PG2", "VG2",
                                     "VIC", "NH1", "NHQ1", "NH2",  "NHQ2", "VRF1", "VRF2"};
const char* const kNewSearchAbbrevs[] = {"PG1", "PG2", "VG2", "VIC", "VRF1", "VRF2"};

template <std::size_t N>
std::vector<HeaParamRow> TableOf(const char* const (&abbrevs)[N]) {
    std::vector<HeaParamRow> rows(N);
    for (std::size_t i = 0; i < N; ++i) {
        rows[i].Abbrev = abbrevs[i];
        params::ReadParamListFile(rows[i]);  // a parameter the model lacks keeps an empty row
    }
    return rows;
}

const HeaParamRow* FirstRow(const std::vector<HeaParamRow>& rows, const std::string& abbrev) {
    for (const HeaParamRow& r : rows) {
        if (r.Abbrev == abbrev) return &r;
    }
    return nullptr;
}

}  // namespace

bool InitHeaValues(HeaData& record) {
    try {
        std::vector<std::string> texts(kRecordTextCount);
        if (app::LoadFormTexts(texts, kHeaRecordTextBlock) != -1) return false;
        HeaData r;  // every field not reached below stays empty

        MarginPresetGain1 = text::ToLocaleDecimalText("7.0");
        MarginPresetPhase1 = text::ToLocaleDecimalText("30.0");
        MarginPresetGain2 = text::ToLocaleDecimalText("12.0");
        MarginPresetPhase2 = text::ToLocaleDecimalText("45.0");

        r.PositionCount = 1;
        r.Positions.resize(1);
        r.AmpIdent.AmplifierType = app::AmplifierType;
        r.AmpIdent.AmplifierSubKind = app::AmplifierSubKind;
        r.AmpIdent.BufferFlag = app::BufferFlag;
        r.AmpIdent.ExtUnitNumber = app::ExtUnitNumber;
        r.Target.OvershootRange = "1-99999";
        r.Target.PulseScale = 1.0;
        r.Target.PulseScaleRange = "0.0-100.0";
        r.Margins.GainMargin.Value = MarginPresetGain2;
        r.Margins.GainMargin.Range = "0.1-100.0";
        r.Margins.PhaseMargin.Value = MarginPresetPhase2;
        r.Margins.PhaseMargin.Range = "0.1-180.0";

        r.MarginResults2.resize(1);
        r.MarginResults.resize(1);
        r.Friction = 0.0;
        r.UseFriction = false;
        r.Notch1Mode = 1;
        r.Notch2Mode = 1;
        r.VibSupMode = 1;
        r.InertiaMode = 0;
        r.LowPassMode = 0;

        r.GainRows = TableOf(kGainAbbrevs);
        r.FilterRows = TableOf(kFilterAbbrevs);
        r.VibSupRows = TableOf(kVibSupAbbrevs);
        r.SystemRows = TableOf(kSystemAbbrevs);
        r.FinalRows = TableOf(kFinalAbbrevs);
        r.FinalRows.resize(16);  // the sixteenth row stays empty

        auto stop = [&] {
            record = r;
            return false;
        };
        if (!LoadInitialValues(r)) return stop();
        for (HeaParamRow& row : r.FinalRows) {
            if (!row.Abbrev.empty() && !params::LookupInitialValue(row)) return stop();
        }

        r.Target.InPosition.Abbrev = "INP";
        if (!params::ReadParamListFile(r.Target.InPosition) || !params::LookupInitialValue(r.Target.InPosition)) {
            return stop();
        }
        r.AmpIdent.EncoderResolution = 0.0;
        if (r.Target.InPosition.Value.empty()) {
            r.Target.Overshoot = "100";
        } else {
            ScaledValueInRange(r.Target.InPosition.Value, r.Target.Overshoot, r.Target.OvershootRange);
        }

        r.UserResult = -1;
        r.RecommendedResult = -1;
        r.SelectedResult = -1;
        r.SearchParamCount = 1;
        r.JudgeRun = true;

        r.SearchParams.resize(1);
        SearchParam& pg1 = r.SearchParams[0];
        pg1.Row.Abbrev = "PG1";
        if (const HeaParamRow* row = FirstRow(r.GainRows, "PG1")) pg1.Row = *row;
        if (const HeaParamRow* row = FirstRow(r.VibSupRows, "PG1")) pg1.Row = *row;
        pg1.PointCount = 5;
        SearchParamClass(pg1, r.JudgeRun);
        ResetSearchRanges(r);
        params::ReadParamListFile(r.SearchParams[0].Row);

        r.SaveGraphs = false;

        r.OffGsAnalogChannels.resize(3);
        r.OnGsSignals.resize(4);
        r.OnGsSignals[0].SignalName = "INP";
        r.OnGsSignals[0].SignalCode = 1004;
        for (std::size_t i = 1; i < 4; ++i) {
            r.OnGsSignals[i].SignalName = texts[42];
            r.OnGsSignals[i].SignalCode = -1;
        }
        const std::int16_t codes[] = {4, 2, 6};
        for (std::size_t i = 0; i < 3; ++i) {
            HeaSignal& channel = r.OffGsAnalogChannels[i];
            channel.SignalCode = codes[i];
            channel.SignalFlag = 0;
            AnalogChannelInfo info;
            if (FindAnalogInfo(info, codes[i])) {
                channel.SignalName = info.ChannelName;
                channel.SignalText2 = info.UnitPerDiv;
            }
        }

        r.GraphState.Title = texts[43];
        r.GraphState.TrigUp = -1;
        r.GraphState.TrigSrc = -1;
        r.GraphState.TrigPos = -1;
        r.GraphState.GraphTrigPos = -1;
        r.GraphState.TrigLev = 0;
        r.GraphState.TrigLevVal = 0.0;
        r.PG1Search = true;
        r.SearchOption71 = true;
        r.BothDirections = true;
        r.AutoRun = true;
        r.Option54 = true;
        r.TorqueVibration = {700.0, 5.0, 8.0};
        record = r;
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool SetSearchCount(HeaData& record, std::int16_t oldCount, std::int16_t newCount) {
    try {
        if (newCount < 0) vb::RaiseVbError(vb::VbErrSubscript);
        const std::vector<SearchParam> kept = record.SearchParams;
        record.SearchParams.assign(static_cast<std::size_t>(newCount), SearchParam{});
        for (int n = 0; n < newCount; ++n) {
            if (n < oldCount && static_cast<std::size_t>(n) < kept.size()) {
                record.SearchParams[static_cast<std::size_t>(n)] = kept[static_cast<std::size_t>(n)];
                continue;
            }
            for (const char* name : kNewSearchAbbrevs) {
                bool taken = false;
                for (int k = 0; k < n; ++k)
                    taken = taken || record.SearchParams[static_cast<std::size_t>(k)].Row.Abbrev == name;
                if (taken) continue;
                if (!ReplaceSearchParam(record, std::string(), name, n)) return false;
                break;
            }
        }
        record.SearchParamCount = newCount;
        return true;
    } catch (const std::exception& e) {
        ShowFailure(e.what());
        return false;
    }
}

bool ReplaceSearchParam(HeaData& record, const std::string& oldAbbrev, const std::string& newAbbrev,
                        std::int32_t position) {
    if (position == -1) {
        for (std::size_t i = 0; i < record.SearchParams.size() && position == -1; ++i) {
            if (record.SearchParams[i].Row.Abbrev == oldAbbrev) position = static_cast<std::int32_t>(i);
        }
    }
    if (position < 0 || static_cast<std::size_t>(position) >= record.SearchParams.size()) {
        ShowRunTimeError(vb::VbErrSubscript);
        return false;
    }
    SearchParam& p = record.SearchParams[static_cast<std::size_t>(position)];
    // The row starts afresh: nothing of the parameter it replaces stays with the new one.
    p.Row = HeaParamRow{};
    p.Row.Abbrev = newAbbrev;
    params::ReadParamListFile(p.Row);
    if (const HeaParamRow* row = FirstRow(record.GainRows, newAbbrev)) p.Row = *row;
    if (const HeaParamRow* row = FirstRow(record.VibSupRows, newAbbrev)) p.Row = *row;
    SearchParamClass(p, record.JudgeRun);
    p.PointCount = 5;
    PrepareSearchParam(p);
    return true;
}

bool ResetSearchRanges(HeaData& record) {
    CopySearchValues(record);
    CheckSearchParams(record.SearchParamCount, record.SearchParams);
    return true;
}

bool CopySearchValues(HeaData& record) {
    for (SearchParam& p : record.SearchParams) {
        for (auto* table : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows}) {
            for (const HeaParamRow& row : *table) {
                if (row.Abbrev == p.Row.Abbrev) p.Row.Value = row.Value;
            }
        }
    }
    return true;
}

void ResetInitState() {
    MarginPresetGain1.clear();
    MarginPresetPhase1.clear();
    MarginPresetGain2.clear();
    MarginPresetPhase2.clear();
}

}  // namespace twr::advgs
