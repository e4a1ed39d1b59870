#pragma once
#include <optional>
#include <span>

#include <QSettings>
#include <QString>

#include "sim/core.h"
#include "sim/inrushfit.h"
#include "sim/switchon.h"
#include "sim/thermal.h"

// A switch-on measured on the bench, as the 实测浪涌 tab holds it; the source's
// impedance may be left out (the design's own mains).
struct InrushMeasurement {
    std::optional<double> peak, mains, phase;  // A, V, °
    std::optional<double> sourceResistance, sourceInductance;  // Ω, H
};
// The measurement to fit to; none while its peak, mains or phase is missing.
std::optional<MeasuredInrush> MeasuredOf(const InrushMeasurement& typed);

// What the verification window adds to a page's inputs. Kept per user in the
// window's own settings, never in Cini.dat, whose layout is fixed.
struct VerifySetup {
    enum class Core { Toroidal, Laminated };
    enum class Loss { Regulation, WindingResistance };

    Core core = Core::Toroidal;
    bool autoSize = true;          // "自动选型"; otherwise the given transformer below
    double secondaryVoltage = 12;  // V, per half for a centre-tapped secondary
    double va = 20;
    Loss loss = Loss::Regulation;
    double regulationPercent = 15;
    double windingResistance = 0.5;  // Ω
    double mainsTolerancePercent = 10;
    double copperRise = 50;  // K
    std::optional<double> esr;                 // Ω; none: by capacitance
    std::optional<double> inductorResistance;  // Ω; none: by inductance
    std::optional<double> leakageMillihenry;   // mH per half; none: by core type
    bool currentAtHighMains = false;           // the sizing's current corner: high mains, not rated
    bool adjustableRegulator = false;          // regulated page: fixed or adjustable
    std::optional<double> regulatorInputLimit;  // V; none: by type and Uo
    // Heat and life; the ripple's frequency multipliers stay the defaults'.
    ThermalInputs thermal;
    // The mains' impedance and the core; the impedance typed is kept while
    // the mains are ideal, and the runs see none (ChoicesOf).
    SwitchOnInputs switchOn;
    // The primary fuse's rules and the soft start; a part's R25 and data-sheet
    // points are kept while no part is fixed, and the runs see none (ChoicesOf).
    FuseInputs fuse;
    ThermistorInputs thermistor;
    std::optional<double> diodeI2t;  // A²s; none: from IFSM
    InrushMeasurement measured;      // to fit the air reactance to

    void Load();
    void Save() const;
};

// The window's own settings, per user; the curve tab keeps a group in them.
QSettings VerifyStore();

// Writes a text file in UTF-8; false with the reason when any of it failed.
bool WriteText(const QString& path, const QString& text, QString& error);

// The limits a value of the window is checked against when it is left.
struct FieldLimits {
    const char* name;  // object name of the field
    double low;
    double high;
    bool mayBeEmpty;   // empty means the default from the tables
    const char* message;
};
const FieldLimits& LimitsOf(const char* name);

// A choice of a list in the window, with the word it is kept under.
template <typename Value>
struct ListChoice {
    Value value;
    const char* key;
};
// A choice's place in its list; the first for one not listed.
template <typename Value>
int ChoiceIndex(Value value, std::span<const ListChoice<Value>> choices)
{
    for (std::size_t i = 0; i < choices.size(); ++i)
        if (choices[i].value == value)
            return static_cast<int>(i);
    return 0;
}
// The regulator packages and the diodes' mountings, in their lists' order.
std::span<const ListChoice<RegulatorPackage>> PackageChoices();
std::span<const ListChoice<DiodeMounting>> MountingChoices();
// The capacitor's rated temperatures the window offers, °C.
inline constexpr double CapacitorTemperatures[] = {85, 105};

// A number of a record of inputs: its settings key, the window's field and
// what the field shows of it (the quiescent current in mA, kept in A).
template <typename Inputs>
struct InputField {
    const char* key;
    const char* field;
    std::optional<double> Inputs::*member;
    double scale;  // the field's unit per the member's
};
// The heat-and-life inputs.
using ThermalField = InputField<ThermalInputs>;
std::span<const ThermalField> ThermalFields();
// The mains' impedance and the core: the inductance in mH, the core's shares in %.
using SwitchOnField = InputField<SwitchOnInputs>;
std::span<const SwitchOnField> SwitchOnFields();
// The fuse's shares in %, and the soft-start part's data sheet.
using FuseField = InputField<FuseInputs>;
std::span<const FuseField> FuseFields();
using ThermistorField = InputField<ThermistorInputs>;
std::span<const ThermistorField> ThermistorFields();
// The measured switch-on: the source's inductance in mH.
using MeasurementField = InputField<InrushMeasurement>;
std::span<const MeasurementField> MeasurementFields();
// The soft start's modes in their list's order.
std::span<const ListChoice<SoftStart>> SoftStartChoices();
