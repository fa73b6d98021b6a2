/*
 * Two checks read the files registered in the conditions record into the wizard's state and report
 * the unusable ones by number. The tests run in a fixed order and stop at the first failure, so a
 * later test can rely on what the earlier ones established. Zero-based indices are collected in a
 * list, which ShowList turns into a message. CheckMachineFiles then fills the amplifier record
 * with the inertia ratio, motor and encoder resolution, asking for the motor if the table lacks
 * it. A VbError raised on the way ends as a message and a false result.
 */
#include "advgs/wizard/file_checks.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "advgs/io/command_file.h"
#include "advgs/io/machine_file.h"
#include "advgs/records/value_ranges.h"
#include "app/app_state.h"
#include "app/message_service.h"
#include "app/value_text.h"
#include "platform/text/vb_error.h"
#include "platform/text/vb_string.h"
#include "platform/vbrt/vb_format.h"
#include "platform/vbrt/vb_number.h"

namespace twr::advgs {

namespace file_checks_detail {

// Shows `number` with the list when it is not empty; true when it was shown.
bool ShowList(const char* number, const std::vector<int>& list) {
    // The callers return as soon as this gives true, so one list can serve the next check without
    // being cleared.
    if (list.empty()) return false;
    app::ShowMessage(number, FileNumberList(list), app::kStyleExclamation, 0);
    return true;
}

// A number of the user's locale; a text that is none raises the type mismatch.
double LocaleNumber(const std::string& text) {
    if (!vb::IsNumeric(text)) vb::RaiseVbError(vb::VbErrTypeMismatch);
    return vb::CDbl(text);
}

}  // namespace file_checks_detail

// Indices 0 and 2 give "1, 3"; an empty list gives an empty text.
std::string FileNumberList(const std::vector<int>& zeroBased) {
    std::string out;
    for (int k : zeroBased) {
        if (!out.empty()) out += ", ";
        out += std::to_string(k + 1);
    }
    return out;
}

bool RegisteredFileExists(const std::string& path) {
    std::error_code ec;
    // With the error_code overload a path that cannot be queried counts as missing instead of
    // throwing.
    return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Results are stored as the checks proceed, so a false return can leave HeaMachineData replaced
// and the inertia ratio changed.
bool CheckMachineFiles(WizardState& state, const std::function<void()>& askMotor) {
    using namespace file_checks_detail;
    HeaData& c = state.ConditionsHea;
    try {
        // The smaller of the entry count and PositionCount is used, and a negative count becomes
        // zero, so no index below runs past Positions.
        const std::size_t count =
            std::min(c.Positions.size(), static_cast<std::size_t>(std::max<int>(c.PositionCount, 0)));
        auto& files = state.HeaMachineData;
        files.assign(count, HeaMachineData{});
        std::vector<int> list;
        for (std::size_t k = 0; k < count; ++k)
            if (text::Trim(c.Positions[k].FilePath).empty()) list.push_back(static_cast<int>(k));
        if (ShowList("0414", list)) return false;
        for (std::size_t k = 0; k < count; ++k)
            if (!RegisteredFileExists(c.Positions[k].FilePath)) list.push_back(static_cast<int>(k));
        if (ShowList("0414", list)) return false;
        for (std::size_t k = 0; k < count; ++k) {
            // A result of 0 ends the check at once, while 2 only lists the file, so that all such
            // files appear in one message.
            const std::int16_t read = ReadHgfFile(files[k], c.Positions[k].FilePath);
            if (read == 0) return false;
            if (read == 2) list.push_back(static_cast<int>(k));
        }
        if (ShowList("0415", list)) return false;
        if (count == 0) return false;
        // The first file is the reference: motors A, B, B are reported as files "2, 3" even though
        // the first is the odd one out.
        const HeaMachineData& first = files[0];
        for (std::size_t k = 0; k < count; ++k)
            if (files[k].MotorName != first.MotorName) list.push_back(static_cast<int>(k));
        if (ShowList("0463", list)) return false;
        for (std::size_t k = 0; k < count; ++k)
            if (files[k].MotorInertia != first.MotorInertia) list.push_back(static_cast<int>(k));
        if (ShowList("0416", list)) return false;
        for (std::size_t k = 0; k < count; ++k)
            if (files[k].EncoderResolutionText != first.EncoderResolutionText) list.push_back(static_cast<int>(k));
        if (ShowList("0417", list)) return false;

        // The load-inertia ratio of the mean identified inertia, held within the GD2 range.
        double total = 0;
        for (const HeaMachineData& m : files) total += m.TotalInertia;
        const double motor = first.MotorInertia / 10000;
        if (motor == 0) vb::RaiseVbError(vb::VbErrDivisionByZero);
        // With a MotorInertia of 2, motor is 0.0002; a mean TotalInertia of 0.0007 is 3.5 times
        // that, and taking off the motor's own share of 1 leaves "2.5".
        std::string ratio = vb::Format(total / static_cast<double>(count) / motor - 1, "0.0");
        HeaParamRow gd2;
        GetHeaParam(gd2, c, "GD2");
        if (!ClampToRange(ratio, gd2.Range)) return false;
        c.AmpIdent.InertiaRatio = vb::Round(vb::CDbl(ratio), 1);

        // The analyzer must have measured up to 4500 Hz, with a setting the search can repeat.
        for (std::size_t k = 0; k < count; ++k) {
            const std::string& fourth = files[k].AnalyzerParams[3];
            // A fourth parameter that does not end in a digit stops the whole check with an error;
            // one ending in another digit than 0, such as 15, only lists the file.
            if (fourth.empty() || fourth.back() < '0' || fourth.back() > '9') vb::RaiseVbError(vb::VbErrTypeMismatch);
            if (LocaleNumber(files[k].AnalyzerParams[0]) != 4500 || fourth.back() != '0')
                list.push_back(static_cast<int>(k));
        }
        if (ShowList("0418", list)) return false;

        HeaAmpIdent& amp = c.AmpIdent;
        if (amp.MotorName.empty()) amp.MotorName = first.MotorName;
        // The value -1 marks the resolution as still unknown. It stays when the file's text is
        // blank or not a number.
        amp.EncoderResolution = -1.0;
        state.IsEncPulseHgf = false;
        const std::string pulses = text::Trim(first.EncoderResolutionText);
        if (!pulses.empty() && vb::IsNumeric(pulses)) {
            amp.EncoderResolution = vb::CDbl(pulses);
            state.IsEncPulseHgf = true;
        }
        // A linear motor is confirmed by the person, with its encoder, before the F/B tuning.
        if (app::AmplifierSubKind == 2 && !first.MotorName.empty() && !HeaPageDone[3]) {
            amp.MotorName.clear();
            state.IsEncPulseHgf = false;
            amp.EncoderResolution = -1.0;
        }
        // A result of -1 means the motor was found. Otherwise the dialog works on the copy in
        // HeaEditData, which is taken back whole, so the second lookup uses the name chosen there.
        // The reference amp stays valid because c is assigned in place.
        if (ReadMotorConstants(amp.MotorName, state.HeaMotorConstants) != -1) {
            HeaEditData = c;
            if (askMotor) askMotor();
            c = HeaEditData;
            if (ReadMotorConstants(c.AmpIdent.MotorName, state.HeaMotorConstants) != -1) {
                c.AmpIdent.MotorName.clear();
                return false;
            }
            for (HeaMachineData& m : files) m.MotorName = c.AmpIdent.MotorName;
        }
        // A resolution from the file or the dialog is kept. The table's text first gets the
        // locale's decimal sign because LocaleNumber reads by the locale.
        if (c.AmpIdent.EncoderResolution == -1.0) {
            std::string table = state.HeaMotorConstants.Col80To89;
            app::ToLocaleDecimal(table);
            c.AmpIdent.EncoderResolution = LocaleNumber(table);
        }
        return true;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

bool CheckCommandFiles(WizardState& state) {
    using namespace file_checks_detail;
    const HeaData& c = state.ConditionsHea;
    try {
        const std::size_t count =
            std::min(c.Commands.size(), static_cast<std::size_t>(std::max<int>(c.CommandCount, 0)));
        auto& files = state.HeaCommandData;
        files.assign(count, HeaCommandData{});
        std::vector<int> list;
        for (std::size_t k = 0; k < count; ++k)
            if (c.Commands[k].FilePath.empty()) list.push_back(static_cast<int>(k));
        // Existence is tested only when every entry has a path, so one message does not mix
        // unnamed and missing files.
        if (list.empty())
            for (std::size_t k = 0; k < count; ++k)
                if (!RegisteredFileExists(c.Commands[k].FilePath)) list.push_back(static_cast<int>(k));
        if (ShowList("0419", list)) return false;
        std::vector<int> noCommand, incomplete;
        for (std::size_t k = 0; k < count; ++k) {
            if (ReadCommandFile(files[k], c.Commands[k].FilePath) != -1) return false;
            const HeaGraphChannel* command = FindCommandChannel(files[k]);
            // A file without a command channel has no move to test, so it goes on one list or the
            // other, not both.
            if (!command) {
                noCommand.push_back(static_cast<int>(k));
            } else if (IsCompleteMove(*command) != -1) {
                incomplete.push_back(static_cast<int>(k));
            }
        }
        if (ShowList("0464", noCommand)) return false;
        if (ShowList("0456", incomplete)) return false;
        // An empty registration fails too, without a message.
        return count > 0;
    } catch (const vb::VbError& e) {
        ShowFailure(e.description);
        return false;
    }
}

}  // namespace twr::advgs
