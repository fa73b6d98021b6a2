// The amplifier operations' tests start here: the communication fixture with the simulated
// type-20 amplifier online, the model's generated tables loaded, a search record made from the
// generated template, and the server's call log on.
#pragma once
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "advgs/records/hea_init.h"
#include "advgs/records/hea_records.h"
#include "app/app_state.h"
#include "app/hooks.h"
#include "app/model_tables.h"
#include "comm/param_io.h"
#include "params/series_tables.h"
#include "platform/com/com.h"
#include "support/comm_fixture.h"

namespace twr::test {

class AmpIoFixture : public CommFixture {
protected:
    void SetUp() override {
        CommFixture::SetUp();
        app::AmplifierType = 20;
        app::AmplifierSubKind = 0;
        // The point-table template is not this folder's business.
        app::Hooks().OpPntDt = [](std::int16_t, std::int16_t) -> std::int16_t { return -1; };
        std::int16_t error = -1;
        ASSERT_EQ(app::LoadModelTables(error, 1), -1) << error;
        params::LoadSeriesParamTables();  // the control-mode check's row
        OpenSimulatedLink();
        ASSERT_TRUE(advgs::InitHeaValues(record));
        ASSERT_EQ(control->KeepCallLog(1), S_OK);
    }

    std::vector<std::string> CallLines() {
        com::Bstr log;
        EXPECT_EQ(control->GetCallLog(log.Out()), S_OK);
        std::vector<std::string> lines;
        std::string text = log.Utf8(), line;
        for (char c : text) {
            if (c == '\n') {
                lines.push_back(line);
                line.clear();
            } else {
                line += c;
            }
        }
        return lines;
    }
    // The parameters read ("group/number"), in order.
    std::vector<std::string> ParameterReads() { return Matches(R"re(^Parameter_GetData2\(1, (\d+), (\d+)\))re"); }
    // The parameters written ("group/number").
    std::vector<std::string> ParameterWrites() { return Matches(R"re(^Parameter_SetData2\((\d+), (\d+),)re"); }
    // The raw frames sent ("AC 02 4500"; the guard word shows masked).
    std::vector<std::string> RawFrames() {
        std::vector<std::string> out;
        const std::regex frame(R"re(^Generic_CommandData\("(..)", "(..)", \d+, "([^"]*)")re");
        for (const std::string& line : CallLines()) {
            std::smatch m;
            if (std::regex_search(line, m, frame)) out.push_back(m[1].str() + " " + m[2].str() + " " + m[3].str());
        }
        return out;
    }
    std::vector<std::string> Matches(const char* pattern) {
        std::vector<std::string> out;
        const std::regex re(pattern);
        for (const std::string& line : CallLines()) {
            std::smatch m;
            if (std::regex_search(line, m, re)) out.push_back(m[1].str() + "/" + m[2].str());
        }
        return out;
    }
    // "group/number" of the record's rows of an abbreviation, in table order.
    std::vector<std::string> RowsOf(const std::string& abbrev) const {
        std::vector<std::string> out;
        for (const auto* t : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
            for (const auto& r : *t)
                if (r.Abbrev == abbrev) out.push_back(Where(r));
        if (record.Target.InPosition.Abbrev == abbrev) out.push_back(Where(record.Target.InPosition));
        return out;
    }
    static std::string Where(const params::HeaParamRow& r) {
        return std::to_string(std::stoi(r.GroupNo)) + "/" + std::to_string(std::stoi(r.ParamNo));
    }
    params::HeaParamRow& Row(const std::string& abbrev) {
        for (auto* t : {&record.GainRows, &record.FilterRows, &record.VibSupRows, &record.SystemRows})
            for (auto& r : *t)
                if (r.Abbrev == abbrev) return r;
        if (record.Target.InPosition.Abbrev == abbrev) return record.Target.InPosition;
        ADD_FAILURE() << "no row " << abbrev;
        static params::HeaParamRow none;
        return none;
    }
    void Poke(const std::string& abbrev, const std::string& value) {
        const params::HeaParamRow& r = Row(abbrev);
        const std::u16string v(value.begin(), value.end());
        ASSERT_EQ(control->PokeParameter(std::stoi(r.GroupNo), std::stoi(r.ParamNo), v.c_str()), S_OK) << abbrev;
    }
    // The amplifier in manual tuning: the gains written drive the loops unchanged (in the auto
    // modes it sets PG1, PG2, VG2 and VIC itself).
    void UseManualTuning() { Poke("ATU", "0003"); }
    // The amplifier's value of a record row, read past the program.
    std::string AmpValue(const std::string& abbrev) {
        const params::HeaParamRow& r = Row(abbrev);
        LONG type = 0;
        std::string text;
        EXPECT_EQ(comm::ReadParameter(r.GroupNo, r.ParamNo, type, text), -1) << abbrev;
        return text;
    }

    advgs::HeaData record;
};

}  // namespace twr::test
