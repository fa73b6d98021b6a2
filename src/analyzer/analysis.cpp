#include "analyzer/analysis.h"

#include <span>
#include <string>

#include "app/kinemath_binding.h"
#include "app/message_service.h"
#include "app/startup.h"
#include "app/value_text.h"
#include "platform/text/fixed_record.h"
#include "platform/vbrt/vb_error.h"
#include "platform/vbrt/vb_file.h"
#include "platform/vbrt/vb_number.h"
#include "tuning/analyzer_result.h"

namespace twr::analyzer {

namespace {

// Status of the response computation that has its own message.
constexpr std::int32_t kResponseNotFound = 5;
// The model identification's sample period (about 1/9000 s), as the stored results carry it.
constexpr double kModelSamplePeriod = 0.00011111111111;
constexpr int kFieldWidth = 24;

// One log record: three fields of 24 bytes, each followed by a blank, the last by CR LF.
std::string LogRecord(const std::string& f1, const std::string& f2, const std::string& f3) {
    return text::PadBytes(f1, kFieldWidth) + " " + text::PadBytes(f2, kFieldWidth) + " " +
           text::PadBytes(f3, kFieldWidth) + "\r\n";
}

// Element k of a series as a log field; blank past its end.
template <class T, class Format>
std::string Field(const std::vector<T>& series, std::size_t k, Format format) {
    return k < series.size() ? format(series[k]) : std::string();
}

std::string Verbatim(const std::string& s) { return s; }
std::string DoubleText(double v) {
    std::string t = vb::CStr(v);
    return app::ToPointDecimal(t);
}
std::string SingleText(double v) {
    std::string t = vb::CStrSingle(static_cast<float>(v));
    return app::ToPointDecimal(t);
}

// Writes one of the two record logs: records 1.. the torque block, kLogSpeedRecord.. the speed
// block, three stages side by side. The file is not emptied first.
template <class T, class TorqueFormat, class SpeedFormat>
void WriteRecordLog(const std::string& path, int& openFile, const std::vector<T>* const (&torque)[3],
                    TorqueFormat torqueText, const std::vector<T>* const (&speed)[3], SpeedFormat speedText) {
    openFile = vb::FreeFile();
    vb::Open(path, vb::OpenMode::Random, openFile, kLogRecordLength);
    for (std::size_t k = 0; k < torque[0]->size(); ++k)
        vb::Put(openFile, static_cast<std::int64_t>(k) + 1,
                LogRecord(Field(*torque[0], k, torqueText), Field(*torque[1], k, torqueText),
                          Field(*torque[2], k, torqueText)));
    for (std::size_t k = 0; k < speed[0]->size(); ++k)
        vb::Put(
            openFile, static_cast<std::int64_t>(k) + kLogSpeedRecord,
            LogRecord(Field(*speed[0], k, speedText), Field(*speed[1], k, speedText), Field(*speed[2], k, speedText)));
    vb::Close(openFile);
    openFile = 0;
}

void Failed(const std::string& number, const std::string& detail, AnalysisView& view) {
    app::ShowMessage(number, detail, app::kStyleExclamation, 0);
    view.SetErrorFlag();
}

}  // namespace

void Manalysis(std::vector<double>& Tm222, std::vector<double>& Wr222, std::vector<double>& Tm177,
               std::vector<double>& Wr177, std::vector<double>& Tm711, std::vector<double>& Wr711,
               std::int16_t& bodenum, double& ts, std::vector<double>& magd, std::vector<double>& phad,
               std::vector<double>& wd, double& wp1, double& wz1, double& je, double& wmax, AnalysisView& view) {
    int openFile = 0;
    try {
        std::vector<double> bode(kinemath::CombinedResponseSize(bodenum), 0.0);
        view.SetProgress(0);
        const std::string folder = app::WorkFolder;

        openFile = vb::FreeFile();
        vb::Open(folder + "manatd.log", vb::OpenMode::Output, openFile);
        vb::PrintLine(openFile, tuning::RatedTorqueText);
        vb::Close(openFile);
        openFile = 0;

        const std::vector<std::string>* const torqueTexts[3] = {&tuning::Tm222Text, &tuning::Tm177Text,
                                                                &tuning::Tm711Text};
        const std::vector<std::string>* const speedTexts[3] = {&tuning::Wr222Text, &tuning::Wr177Text,
                                                               &tuning::Wr711Text};
        WriteRecordLog(folder + "managet.log", openFile, torqueTexts, Verbatim, speedTexts, Verbatim);
        // The scaled series: the torque as a Double's general text, the speed as a Single's.
        const std::vector<double>* const torque[3] = {&Tm222, &Tm177, &Tm711};
        const std::vector<double>* const speed[3] = {&Wr222, &Wr177, &Wr711};
        WriteRecordLog(folder + "manadat.log", openFile, torque, DoubleText, speed, SingleText);

        std::int32_t status = kinemath::VXRD_FRS(bode, wp1, wz1, Tm711, Tm177, Tm222, Wr711, Wr177, Wr222, bodenum);
        if (status == kResponseNotFound) return Failed("9757", "", view);
        if (status != 0) return Failed("0114", std::to_string(status), view);
        status = kinemath::divide_freq(bode, magd, phad, wd);
        if (status != 0) return Failed("0114", std::to_string(status), view);
        ts = kModelSamplePeriod;
        tuning::AnalyzerModelMatrices& model = tuning::AnalyzerModel;
        status = kinemath::VXRD_F2DSS(model.A, model.B, model.C, model.D, je, wmax, Tm222, Wr222, ts, magd, phad, wd,
                                      bodenum);
        if (status != 0) return Failed("0114", std::to_string(status), view);
    } catch (const vb::VbError& e) {
        if (openFile != 0 && vb::IsFileOpen(openFile)) vb::Close(openFile);
        app::ReportRunTimeError(e);
        // A log that could not be written, or a library that is missing, leaves no result: the
        // run must not publish the arrays as they stand as a new measurement.
        view.SetErrorFlag();
    }
}

}  // namespace twr::analyzer
