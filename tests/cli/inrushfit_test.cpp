// `volmira-calc verify … --measured-inrush A --measured-mains V --measured-phase DEG`:
// the air reactance fitted first and the design verified with it; a
// measurement in part, beside --air-reactance or without its transformer
// refused before any run; a peak the model cannot give refused with its range.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "clirunner.h"
#include "sim/inrushfit.h"
#include "tests/settings/tempfolder.h"

namespace {

using ::testing::HasSubstr;
using Json = nlohmann::ordered_json;

// Mains tolerance 10 %: the switch-on runs are at 242 V.
const std::vector<std::string> Design = {
    "verify",       "power", "--circuit",        "4",  "--rated-voltage",  "220", "--frequency",   "50",
    "--diode-drop", "0.7",   "--output-voltage", "12", "--output-current", "1",   "--capacitance", "2200",
    "--va",         "30",    "--secondary",      "12", "--jobs",           "4",   "--json"};

std::vector<std::string> With(std::vector<std::string> args, const std::vector<std::string>& extra)
{
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// The design swept over its output current.
std::vector<std::string> Swept()
{
    std::vector<std::string> args = Design;
    *(std::find(args.begin(), args.end(), "--output-current") + 1) = "0.5:1:0.5";
    return args;
}

// The design without its transformer, for `command`.
std::vector<std::string> Unnamed(const std::string& command)
{
    std::vector<std::string> args = Design;
    args.front() = command;
    args.erase(std::find(args.begin(), args.end(), "--va"), std::find(args.begin(), args.end(), "--jobs"));
    return args;
}

Json Verified(const std::vector<std::string>& extra)
{
    const CliRun run = RunCli(With(Design, extra));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return run.exitCode == 0 ? Json::parse(run.out) : Json::object();
}

// The text of a written PDF report without its blanks and line breaks,
// which are layout.
std::string ReportText(const TempFolder& folder, const std::string& pdf)
{
    const std::string text = folder.File("report.txt");
    EXPECT_EQ(std::system(("pdftotext " + pdf + " " + text).c_str()), 0);
    std::ifstream file(text);
    std::stringstream read;
    read << file.rdbuf();
    std::string packed = read.str();
    std::erase_if(packed, [](char c) { return c == ' ' || c == '\n' || c == '\f'; });
    return packed;
}

std::string FourDigits(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.4g", value);
    return text;
}

// The verification's own zero switch-on with a chosen reactance is a
// measurement at 242 V and 0°: fitted to its peak, the verification comes
// back to the reactance and the peak, and says they were fitted; its
// report shows the fit, and a report without one has no such section.
TEST(MeasuredInrush, TheVerificationRunsWithTheReactanceFittedToIt)
{
    TempFolder folder;
    const std::string plain = folder.File("plain.pdf"), withFit = folder.File("fit.pdf");
    const Json chosen = Verified({"--air-reactance", "0.05", "--report", plain});
    ASSERT_TRUE(chosen.contains("switchOnZero"));
    EXPECT_EQ(chosen.at("defaults").at("mainsAndCore").at("airReactanceSource"), "given");
    EXPECT_EQ(ReportText(folder, plain).find("实测浪涌与空心电抗拟合"), std::string::npos);
    const double peak = chosen.at("switchOnZero").at("figures").at("inrushPrimaryPeak").get<double>();
    const Json fitted = Verified({"--measured-inrush", std::to_string(peak), "--measured-mains", "242",
                                  "--measured-phase", "0", "--report", withFit});
    ASSERT_TRUE(fitted.contains("inrushFit")) << fitted.dump();
    const Json& fit = fitted.at("inrushFit");
    EXPECT_EQ(fit.at("outcome"), "fitted");
    const Json& core = fitted.at("defaults").at("mainsAndCore");
    EXPECT_EQ(core.at("airReactanceSource"), "fitted");
    EXPECT_DOUBLE_EQ(core.at("airReactance").get<double>(), fit.at("airReactance").get<double>());
    EXPECT_NEAR(fit.at("airReactance").get<double>(), 0.05, 0.05 * 0.05);
    EXPECT_LE(fit.at("bracket")[0].get<double>(), 0.05 * (1 + 1e-9));
    EXPECT_GE(fit.at("bracket")[1].get<double>(), 0.05 * (1 - 1e-9));
    const double again = fitted.at("switchOnZero").at("figures").at("inrushPrimaryPeak").get<double>();
    EXPECT_NEAR(again, peak, InrushFitTolerance * peak);
    EXPECT_EQ(fit.at("measured").at("sourceResistanceSource"), "design");
    EXPECT_GE(fit.at("runs").size(), 3u);
    const std::string report = ReportText(folder, withFit);
    EXPECT_THAT(report, HasSubstr("实测浪涌与空心电抗拟合"));
    EXPECT_THAT(report, HasSubstr("电网电压242V，接通相位0°"));
    EXPECT_THAT(report, HasSubstr("空心电抗为U1²/S的" + FourDigits(100 * fit.at("airReactance").get<double>()) +
                                  "%，即初级的空心电感" + FourDigits(1e3 * fit.at("airInductance").get<double>()) +
                                  "mH"));
    EXPECT_THAT(report, HasSubstr("共" + std::to_string(fit.at("runs").size()) + "次仿真"));
    // Every run as a row: its reactance in % and its peak.
    for (const Json& run : fit.at("runs"))
        EXPECT_THAT(report, HasSubstr(FourDigits(100 * run.at("airReactance").get<double>()) +
                                      FourDigits(run.at("peak").get<double>())));

    // A measured source of its own is echoed and used.
    const Json own = Verified({"--measured-inrush", std::to_string(peak), "--measured-mains", "242",
                               "--measured-phase", "0", "--measured-source-resistance", "20"});
    const Json& measured = own.at("inrushFit").at("measured");
    EXPECT_EQ(measured.at("sourceResistance"), 20.0);
    EXPECT_EQ(measured.at("sourceResistanceSource"), "given");
    EXPECT_EQ(measured.at("sourceInductanceSource"), "design");
    // The same peak through 20 Ω more needs a smaller reactance.
    EXPECT_LT(own.at("inrushFit").at("airReactance").get<double>(), fit.at("airReactance").get<double>());
}

TEST(MeasuredInrush, APeakThatTheModelCannotGiveIsRefusedWithItsRange)
{
    const CliRun run = RunCli(With(Design, {"--measured-inrush", "1000", "--measured-mains", "230",
                                            "--measured-phase", "0"}));
    EXPECT_EQ(run.exitCode, 2) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_THAT(run.err, HasSubstr("no air reactance fitted: the measured inrush 1000 A lies above what the "
                                   "resistances allow even at the smallest air reactance: the model gives "));
    EXPECT_THAT(run.err, HasSubstr("for air reactances 0.0001 to 1 of U1²/S"));
}

struct UsageCase {
    const char* name;
    std::vector<std::string> extra;
    std::string message;
    std::vector<std::string> base = Design;
};
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class MeasuredInrushUsage : public ::testing::TestWithParam<UsageCase> {};

TEST_P(MeasuredInrushUsage, IsRefusedBeforeAnySimulation)
{
    const CliRun run = RunCli(With(GetParam().base, GetParam().extra));
    EXPECT_EQ(run.exitCode, 64) << run.err;
    EXPECT_THAT(run.err, HasSubstr(GetParam().message));
    EXPECT_EQ(run.out, "");
}

const std::vector<std::string> Measurement = {"--measured-inrush", "3", "--measured-mains", "230", "--measured-phase",
                                              "0"};

INSTANTIATE_TEST_SUITE_P(
    Cases, MeasuredInrushUsage,
    ::testing::Values(
        UsageCase{"PeakAlone", {"--measured-inrush", "3"},
                  "--measured-inrush, --measured-mains and --measured-phase go together"},
        UsageCase{"SourceAlone", {"--measured-source-resistance", "1"},
                  "--measured-inrush, --measured-mains and --measured-phase go together"},
        UsageCase{"WithAirReactance", With(Measurement, {"--air-reactance", "0.01"}),
                  "--measured-inrush fits the air reactance: leave out --air-reactance"},
        UsageCase{"PhaseBeyondATurn", {"--measured-inrush", "3", "--measured-mains", "230", "--measured-phase", "400"},
                  "--measured-phase: '400' is out of range (0 to 360)"},
        UsageCase{"NoPeak", {"--measured-inrush", "0", "--measured-mains", "230", "--measured-phase", "0"},
                  "--measured-inrush: '0' is out of range (0.001 to 10000)"},
        UsageCase{"MainsTooLow", {"--measured-inrush", "3", "--measured-mains", "20", "--measured-phase", "0"},
                  "--measured-mains: '20' is out of range (50 to 500)"},
        UsageCase{"ARange", Measurement, "--measured-inrush takes single values, not a range", Swept()},
        // The measurement is of a transformer at hand, which size and a verify that sizes have not.
        UsageCase{"Size", Measurement, "--measured-inrush goes with verify", Unnamed("size")},
        UsageCase{"NoTransformer", Measurement,
                  "--measured-inrush needs the transformer it was measured on: give --va and --secondary",
                  Unnamed("verify")}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
