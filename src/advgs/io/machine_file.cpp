#include "advgs/io/machine_file.h"

#include <utility>

#include "advgs/records/value_ranges.h"
#include "app/value_text.h"
#include "graph/motor_constants.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/hgf_file.h"

namespace twr::advgs {

namespace machine_file_detail {

// The data rows of a measured block: the work copy keeps the two header rows in front.
std::vector<double> DataRows(const std::vector<double>& withHeaders, std::size_t capacity) {
    std::vector<double> out(capacity, 0.0);
    for (std::size_t i = 0; i < capacity && i + 2 < withHeaders.size(); ++i) out[i] = withHeaders[i + 2];
    return out;
}

std::vector<double> Sized(const std::vector<double>& v, std::size_t capacity) {
    std::vector<double> out(capacity, 0.0);
    for (std::size_t i = 0; i < capacity && i < v.size(); ++i) out[i] = v[i];
    return out;
}

// Columns from..to (1-based) of a line, trimmed; the part beyond the line's end is absent.
std::string Columns(const std::string& line, std::size_t from, std::size_t to) {
    if (from > line.size()) return {};
    return text::Trim(line.substr(from - 1, to - from + 1));
}

}  // namespace machine_file_detail

std::int16_t ReadHgfFile(HeaMachineData& record, const std::string& path) {
    using namespace machine_file_detail;
    try {
        const std::string bytes = tuning::ReadHgfBytes(path);
        if (tuning::RecogniseHgfLayout(bytes) != tuning::HgfLayout::Current) return 2;
        // The whole file is read and checked in a work copy; the analyzer's own state is never
        // touched, so an open analyzer window keeps what it shows.
        tuning::HgfContents c = tuning::ParseHgfCurrent(bytes, tuning::ClearedHgfArrays());
        const tuning::HgfValues& v = c.values;
        const tuning::HgfArrays& a = c.arrays;
        HeaMachineData r;
        r.MotorInertia = v.motorInertia;
        r.TotalInertia = v.inertia;
        r.SampleTime = vb::CStr(v.samplePeriod);
        r.MotorName = v.motorName;
        r.EncoderResolutionText = text::Trim(v.encoderPulses);
        for (std::size_t i = 0; i < r.AnalyzerParams.size(); ++i) {
            r.AnalyzerParams[i] = text::Trim(v.paramText[i + 1]);
            if (i >= 7) app::ToLocaleDecimal(r.AnalyzerParams[i]);
        }
        r.Gain = DataRows(a.gain, kHeaResponsePoints);
        r.Phase = DataRows(a.phase, kHeaResponsePoints);
        r.Freq = DataRows(a.freq, kHeaResponsePoints);
        r.Tm222 = DataRows(a.tm222, kHeaSeriesPoints);
        r.Tm177 = DataRows(a.tm177, kHeaSeriesPoints);
        r.Tm711 = DataRows(a.tm711, kHeaThirdSeriesPoints);
        r.Wr222 = DataRows(a.wr222, kHeaSeriesPoints);
        r.Wr177 = DataRows(a.wr177, kHeaSeriesPoints);
        r.Wr711 = DataRows(a.wr711, kHeaThirdSeriesPoints);
        r.ModelA = Sized(a.model.A, kHeaModelASize);
        r.ModelB = Sized(a.model.B, kHeaModelBSize);
        r.ModelC = Sized(a.model.C, kHeaModelCSize);
        r.ModelD = Sized(a.model.D, kHeaModelDSize);
        r.SavedModel = {r.ModelA, r.ModelB, r.ModelC, r.ModelD};
        record = std::move(r);
        return -1;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    }
}

std::int16_t ReadMotorConstants(const std::string& name, HeaMotorConstants& record) {
    using namespace machine_file_detail;
    try {
        const std::size_t slash = name.find('/');
        const bool keyAfterSlash = slash != std::string::npos;
        const std::string key = text::Trim(keyAfterSlash ? name.substr(slash + 1) : name);
        const std::vector<std::string> lines = graph::ReadMotorConstantLines();
        for (const std::string& line : lines) {
            const std::string model = Columns(line, 1, 13);
            const std::string alternative = Columns(line, 112, 139);
            const bool match =
                keyAfterSlash ? model == key : (!alternative.empty() && alternative == key) || model == key;
            if (!match) continue;
            HeaMotorConstants m;
            m.MotorName = name;
            m.Col14To23 = Columns(line, 14, 23);
            m.Col24To29 = Columns(line, 24, 29);
            m.Col30To39 = Columns(line, 30, 39);
            m.Col40To49 = Columns(line, 40, 49);
            m.Col50To59 = Columns(line, 50, 59);
            m.Col60To69 = Columns(line, 60, 69);
            m.Col70To79 = Columns(line, 70, 79);
            m.Col80To89 = Columns(line, 80, 89);
            m.Col90To99 = Columns(line, 90, 99);
            m.Col100To105 = Columns(line, 100, 105);
            m.Col106To111 = Columns(line, 106, 111);
            // The table writes "." as the point; the number is read with the user's symbol.
            std::string pulses = m.Col80To89;
            app::ToLocaleDecimal(pulses);
            if (!vb::IsNumeric(pulses)) vb::RaiseVbError(vb::VbErrTypeMismatch);
            m.EncoderResolutionTenth = vb::CStr(vb::CDbl(pulses) / 10);
            record = std::move(m);
            return -1;
        }
        return 0;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return 0;
    }
}

}  // namespace twr::advgs
