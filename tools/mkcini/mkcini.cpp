// Writes the default settings file that is installed beside the program.
//
//   mkcini <output file>
//
// The table below is the whole content: the start-up value (element 0) and
// the presets of every list, the active page, the diode choice and the two
// circuits. Reserved texts are empty and the filler is zero.

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <string>

#include "settings/settingsfile.h"
#include "settings/settingsrecord.h"

namespace {

struct ListDefaults {
    ValueList SettingsRecord::*list;
    const char* name;
    double current;                       // element 0
    std::initializer_list<double> presets;  // elements 1.., the end mark follows
};

// Element 0 is what both pages start with. Where the two pages' own design
// texts differ, one value serves both: a diode drop of 0.7 V (between the
// power page's 0.6 V and the regulated page's 0.8 V), 12 V output and
// 2200 µF, both standard values that the preset lists contain.
const ListDefaults Lists[] = {
    {&SettingsRecord::FrequencyList, "FrequencyList", 50,
     {50, 60, 400}},
    {&SettingsRecord::DiodeDropList, "DiodeDropList", 0.7,
     {0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1.0, 1.1, 1.2}},
    {&SettingsRecord::RegulatorDropList, "RegulatorDropList", 2,
     {0.3, 0.5, 0.8, 1.0, 1.2, 1.5, 2.0, 2.5, 3.0}},
    {&SettingsRecord::RatedVoltageList, "RatedVoltageList", 220,
     {100, 110, 115, 120, 127, 200, 220, 230, 240}},
    {&SettingsRecord::MinRatedVoltageList, "MinRatedVoltageList", 198,
     {90, 99, 104, 108, 176, 180, 187, 198, 207, 216}},
    {&SettingsRecord::CapacitanceList, "CapacitanceList", 2200,
     {100, 120, 150, 180, 220, 270, 330, 390, 470, 560, 680, 820,
      1000, 1200, 1500, 1800, 2200, 2700, 3300, 3900, 4700, 5600, 6800, 8200,
      10000, 12000, 15000, 18000, 22000}},
    {&SettingsRecord::OutputVoltageList, "OutputVoltageList", 12,
     {3.3, 5, 6, 9, 12, 13.8, 15, 18, 24, 28, 36, 48}},
    {&SettingsRecord::OutputCurrentList, "OutputCurrentList", 1.5,
     {0.05, 0.1, 0.2, 0.3, 0.5, 0.8, 1, 1.5, 2, 3, 4, 5, 8, 10}},
};

constexpr std::int16_t PowerPage = -1;
constexpr std::int16_t AutomaticDiode = -1;
const char* const DiodeSeries = "定制";
const char* const RectifierCircuit = "桥式整流_电容滤波";
const char* const RegulatorCircuit = "桥式整流电容滤波稳压(+)";

bool Fill(SettingsRecord& record)
{
    for (const ListDefaults& defaults : Lists) {
        ValueList& list = record.*defaults.list;
        // Room for the presets and the end mark after element 0.
        if (defaults.presets.size() + 2 > list.Size()) {
            std::fprintf(stderr, "mkcini: %s has too many presets\n", defaults.name);
            return false;
        }
        std::size_t i = 0;
        list[i++] = static_cast<float>(defaults.current);
        for (double preset : defaults.presets)
            list[i++] = static_cast<float>(preset);
        list[i++] = -1.0f;
        while (i < list.Size())
            list[i++] = 0.0f;
    }
    record.ApplicationType = PowerPage;
    record.DiodeSelectMode = AutomaticDiode;
    record.DiodeSeriesName = DiodeSeries;
    record.RectifierCircuitName = RectifierCircuit;
    record.RegulatorCircuitName = RegulatorCircuit;
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkcini <output file>\n");
        return 2;
    }
    SettingsRecord record;
    if (!Fill(record))
        return 1;
    const EncodedSettings encoded = EncodeSettingsRecord(record);
    if (encoded.status != SettingsFileStatus::Ok) {
        std::fprintf(stderr, "mkcini: the table cannot be encoded\n");
        return 1;
    }
    // The file must read back as exactly this record, or the build stops here.
    SettingsRecord check;
    if (DecodeSettingsRecord(encoded.bytes, check) != SettingsFileStatus::Ok || !(check == record)) {
        std::fprintf(stderr, "mkcini: the encoded record does not read back unchanged\n");
        return 1;
    }

    const std::string path = argv[1];
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(encoded.bytes.data()),
              static_cast<std::streamsize>(encoded.bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "mkcini: cannot write %s\n", path.c_str());
        std::remove(path.c_str());
        return 1;
    }
    return 0;
}
