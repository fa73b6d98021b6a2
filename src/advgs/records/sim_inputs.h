// What the off-line simulation of a gain set reads besides the search record: the identified
// machine of one evaluation position, the selected motor's constants, one command pattern taken
// from a read command file, and the electronic-gear conversion of a pulse value. The readers of
// the machine and motor files fill these records; the routines here only read them and are safe
// on any thread.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "advgs/records/hea_records.h"
#include "graph/graph_file.h"

namespace twr::advgs {

// One evaluation position's machine characteristic, as the machine page reads it from its
// machine-analyzer file: the measured response and series, the identified discrete model (four
// matrices in the math library's layout, header included) at the analyzer's sample time, the
// inertia values and the analyzer's settings. The response and series hold their data rows from
// index 0; the reader sizes every array to its full capacity, tail elements 0.
struct HeaMachineData {
    double MotorInertia = 0.0;  // x 10000
    double TotalInertia = 0.0;
    std::vector<double> Freq, Gain, Phase;                 // 500 points
    std::vector<double> ModelFreq, ModelGain, ModelPhase;  // the model's response (F/B tuning)
    std::vector<double> Tm711, Tm177, Tm222;               // excitation: 512, 1024, 1024 points
    std::vector<double> Wr711, Wr177, Wr222;               // response: 512, 1024, 1024 points
    std::vector<double> ModelA;
    std::vector<double> ModelB;
    std::vector<double> ModelC;
    std::vector<double> ModelD;
    // A, B, C and D as the file held them; the F/B tuning restores its working matrices from these.
    std::array<std::vector<double>, 4> SavedModel;
    std::array<std::string, 10> AnalyzerParams;  // the analyzer's settings at the measurement
    std::string MotorName;
    std::string SampleTime;             // seconds, a decimal text
    std::string EncoderResolutionText;  // pulses per revolution as the file holds them; may be empty
};

// The selected motor's line of the motor constant file: its name and the trimmed texts of the
// fixed columns (numbers with "."), and one tenth of columns 80-89 as a text.
struct HeaMotorConstants {
    std::string MotorName;
    std::string Col14To23;  // rated torque
    std::string Col24To29;  // maximum torque, %
    std::string Col30To39;
    std::string Col40To49;
    std::string Col50To59;
    std::string Col60To69;  // rotor inertia
    std::string Col70To79;
    std::string Col80To89;  // encoder resolution, pulses per revolution
    std::string Col90To99;
    std::string Col100To105;             // rated speed
    std::string Col106To111;             // maximum speed
    std::string EncoderResolutionTenth;  // the linear pitch of a linear motor
};

// One command pattern: its samples, index from 0.
struct CommandWaveform {
    std::vector<double> Samples;
};

// The samples of the command channel (analog channel code 4) of a read command file and the time
// of its second sample as the sampling step in ms. True when the step is not 0; false (nothing
// changed) for a file without a command channel or with fewer than two samples.
bool GetCommandWaveform(CommandWaveform& command, const graph::GraphFileRecord& commandFile, double& stepMs);

// A hexadecimal parameter text (at most eight digits, blanks around it ignored) as a number; an
// empty text is 0, more digits raise 6, anything but hexadecimal digits raises 13.
double HexNumberOf(const std::string& text);

}  // namespace twr::advgs
