// Writers of the files the wizard's machine and command pages register: machine-analyzer files
// of the 76-byte layout from a known two-mass machine (its measured response, its excitation and
// speed series and its discretised rigid-body model), graph files of both kinds through the
// graph's own writer, and a small motor table. Shared by the Qt-free tests and the window's.
#pragma once
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graph/graph_file.h"
#include "platform/vbrt/vb_file.h"

namespace twr::test::hea_files {

// What a machine file says; the defaults are a measurement the search accepts.
struct HgfSpec {
    std::string marker = "#002";
    std::string motorName = "MTR-23";
    std::string encoderPulses = "131072";
    double motorInertiaField = 0.12;  // the file's value: the motor inertia / 10000
    double totalInertia = 0.36;       // identified motor and load inertia, same unit
    double sampleTime = 0.0005;
    std::string param1 = "4500";
    std::string param4 = "10";
    std::string param8 = "1.5";
    int responseRows = 200;
    int seriesRows = 600;            // rows of the excitation and speed blocks
    bool endWithoutZeroRow = false;  // the last model block ends at the end of the file
};

inline std::string Pad(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

inline std::string Number(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.9E", v);
    return buf;
}

inline std::string Record(const std::string& text) { return Pad(text, 74) + "\r\n"; }
inline std::string ZeroRow() { return std::string(74, '0') + "\r\n"; }
inline std::string Row3(const std::string& a, const std::string& b, const std::string& c) {
    return Record(Pad(a, 24) + " " + Pad(b, 24) + " " + Pad(c, 24));
}

// The two-mass machine: motor and load inertia joined by a spring with a little damping. Its
// speed per torque at frequency f (Hz) in dB and degrees.
inline void TwoMassResponse(double f, double& gainDb, double& phaseDeg) {
    const double jm = 1.2e-5, jl = 2.4e-5, k = 400.0, c = 0.02;
    const std::complex<double> s(0.0, 2 * M_PI * f);
    const std::complex<double> g =
        (jl * s * s + c * s + k) / (s * (jm * jl * s * s + c * (jm + jl) * s + k * (jm + jl)));
    gainDb = 20 * std::log10(std::abs(g));
    phaseDeg = std::arg(g) * 180 / M_PI;
}
inline double ResponseFreq(int i, int rows) { return std::pow(10.0, 0.5 + 3.15 * i / std::max(rows - 1, 1)); }
inline double Excitation(int i) { return std::sin(0.05 * i) + 0.3 * std::sin(0.31 * i); }
inline double SpeedResponse(int i) { return 40 * std::sin(0.05 * i - 0.6) + 2 * std::sin(0.31 * i - 1.4); }

// The rigid-body model of the machine sampled at the sample time: states position and speed.
inline std::vector<double> ModelA(double t) { return {2, 2, 1, 0, t, 1}; }
inline std::vector<double> ModelB(double t) { return {2, 1, t * t / 2 / 3.6e-5, t / 3.6e-5}; }
inline std::vector<double> ModelC() { return {1, 2, 0, 1}; }
inline std::vector<double> ModelD() { return {1, 1, 0}; }

inline std::string HgfBytes(const HgfSpec& s) {
    std::string out;
    out += Record(Pad(s.marker, 12) + "100         0800");
    char field[16];
    std::snprintf(field, sizeof field, "%.5E", s.sampleTime);
    const std::string sample = field;
    std::snprintf(field, sizeof field, "%.2E", s.motorInertiaField);
    std::string inertia = field;
    out += Record(Pad("AMP1", 8) + Pad("", 4) + Pad("0", 12) + Pad("", 4) + Pad("0", 12) + Pad("", 4) +
                  Pad(sample, 12) + Pad("", 4) + "0");
    std::snprintf(field, sizeof field, "%.2E", s.totalInertia);
    out += Record(Pad("10", 8) + Pad("", 4) + Pad("20", 8) + Pad("", 4) + Pad(inertia, 8) + Pad("", 4) + Pad(field, 8) +
                  Pad("", 4) + Pad("1000", 8));
    out += Record(Pad(s.motorName, 50) + Pad("", 6) + Pad(s.encoderPulses, 10));
    const std::string params[10] = {s.param1, "200", "3", s.param4, "50", "1", "2", s.param8, "0.25", "0.5"};
    const int widths[10] = {6, 8, 6, 8, 8, 7, 8, 7, 8, 8};
    std::string r5;
    for (int i = 0; i < 10; ++i) r5 += Pad(params[i], static_cast<std::size_t>(widths[i]));
    out += Record(r5);
    out += Record("measured on the test bench");
    // The response.
    out += Row3("1", "1", "1");
    const std::string n = std::to_string(s.responseRows);
    out += Row3(n, n, n);
    for (int i = 0; i < s.responseRows; ++i) {
        double g = 0, p = 0;
        const double f = ResponseFreq(i, s.responseRows);
        TwoMassResponse(f, g, p);
        out += Row3(Number(g), Number(p), Number(f));
    }
    out += ZeroRow();
    // The excitation and the speed; the third series holds 512 points at most.
    for (int block = 0; block < 2; ++block) {
        const int third = std::min(s.seriesRows, 512);
        out += Row3("1", "1", "1");
        out += Row3(std::to_string(s.seriesRows), std::to_string(s.seriesRows), std::to_string(third));
        for (int i = 0; i < s.seriesRows; ++i) {
            const double a = block == 0 ? Excitation(i) : SpeedResponse(i);
            out += Row3(Number(a), Number(a / 2), i < 512 ? Number(a / 4) : "");
        }
        out += ZeroRow();
    }
    const std::vector<double> model[4] = {ModelB(s.sampleTime), ModelC(), ModelD(), ModelA(s.sampleTime)};
    for (int m = 0; m < 4; ++m) {
        for (double v : model[m]) out += Record(Pad(v == 0 ? "0.000000E+00" : Number(v), 24));
        if (m < 3 || !s.endWithoutZeroRow) out += ZeroRow();
    }
    return out;
}

inline void WriteHgf(const std::filesystem::path& path, const HgfSpec& spec) {
    std::ofstream(path, std::ios::binary) << HgfBytes(spec);
}

// What a graph file says; the defaults are a two-channel recording of a complete move of the
// connected type-20 amplifier, the command on channel 1.
struct GpfSpec {
    std::string kind = "GRAPH2_FILE";
    std::int16_t ampType = 20;
    std::string extra;
    std::int16_t subKind = 0;
    std::vector<double> command = {0, 0, 100, 300, 300, 100, 0, 0};
    std::int16_t commandCode = 4;
    double step = 0.5;  // ms between samples
};

inline graph::GraphFileRecord GraphRecord(const GpfSpec& s) {
    graph::GraphFileRecord r;
    r.kind = s.kind;
    r.ampType = s.ampType;
    r.extra = s.extra;
    r.subKind = s.subKind;
    r.count = static_cast<std::int32_t>(s.command.size());
    r.texts.machineName = "bench";
    r.texts.ampName = "axis 1";
    r.texts.chCaption = {"Command@pulse", "Speed", "Torque"};
    r.texts.scaleCaption = {"r/min", "r/min", "%"};
    r.texts.trigCaption = {"Command", ""};
    r.texts.motorTypeName = "MTR-23";
    r.aChSel = {s.commandCode, 1, r.ThreeChannels() ? std::int16_t{2} : std::int16_t{-1}};
    const auto n = s.command.size();
    r.timeSum.resize(n);
    for (std::size_t i = 0; i < n; ++i) r.timeSum[i] = s.step * static_cast<double>(i);
    r.ach[0] = s.command;
    r.ach[1].resize(n);
    for (std::size_t i = 0; i < n; ++i) r.ach[1][i] = s.command[i] * 0.9;
    r.ach[2].assign(r.ThreeChannels() ? n : 0, 5.0);
    for (auto& d : r.dch) d.assign(n, 0);
    for (std::size_t i = 0; i < r.tuning.size(); ++i) r.tuning[i] = std::to_string(i + 1);
    r.aOffset = {1, 2, 3};
    return r;
}

inline void WriteGpf(const std::filesystem::path& path, const GpfSpec& spec) {
    const int file = vb::FreeFile();
    vb::Open(path.string(), vb::OpenMode::Output, file);
    graph::WriteGraphFile(file, GraphRecord(spec), 0);
    vb::Close(file);
}

// The file without its last `lines` lines.
inline void CutLastLines(const std::filesystem::path& path, int lines) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::string> all;
    for (std::string line; std::getline(in, line);) all.push_back(line);
    in.close();
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t i = 0; i + static_cast<std::size_t>(lines) < all.size(); ++i) out << all[i] << "\n";
}

// A motor table line: the name in columns 1-13, the pulses in 80-89, an alternative name in
// 112-139.
inline std::string MotorLine(const std::string& name, const std::string& pulses, const std::string& alternative = "") {
    std::string line = Pad(name, 13) + Pad("0.64", 10) + Pad("300", 6) + Pad("0", 10) + Pad("0", 10) + Pad("0", 10) +
                       Pad("0.12", 10) + Pad("0", 10) + Pad(pulses, 10) + Pad("0.64", 10) + Pad("3000", 6) +
                       Pad("6000", 6);
    if (!alternative.empty()) line += Pad(alternative, 28);
    return line;
}

inline void WriteMotorTable(const std::filesystem::path& dataDir, const std::vector<std::string>& lines) {
    std::ofstream out(dataDir / "MotCnst.dat", std::ios::binary);
    for (const std::string& l : lines) out << l << "\r\n";
}

}  // namespace twr::test::hea_files
