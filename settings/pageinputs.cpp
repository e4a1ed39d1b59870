/*
 * Turns the texts of one input page into numbers and a circuit name and stores them in the
 * caller's settings record. The copy functions write element 0 of their lists and leave the later
 * elements alone. Rated voltage, frequency, diode drop, output voltage, output current and
 * capacitance have one slot for both pages, so the page copied last wins there.
 */
#include "settings/pageinputs.h"

#include "calc/circuitcatalogue.h"
#include "calc/numbertext.h"

namespace {

// "" and "-1" are the catalogue's failure answers; both mean "the first entry".
std::string OrFirst(std::string name, std::string (*nameOf)(int))
{
    // The fallback asks the same catalogue again with position 0, so a rectifier position that
    // fails never yields a regulator name.
    if (name.empty() || name == "-1")
        return nameOf(0);
    return name;
}

}  // namespace

void CopyPowerPageInputs(const PowerPageInputTexts& texts, SettingsRecord& record)
{
    record.RectifierCircuitName = OrFirst(RectifierCircuitNameOf(texts.circuitIndex), RectifierCircuitNameOf);
    record.RatedVoltageList[0] = TextToNumber(texts.ratedVoltage);
    record.FrequencyList[0] = TextToNumber(texts.frequency);
    record.DiodeDropList[0] = TextToNumber(texts.diodeDrop);
    record.OutputVoltageList[0] = TextToNumber(texts.outputVoltage);
    record.OutputCurrentList[0] = TextToNumber(texts.outputCurrent);
    record.CapacitanceList[0] = TextToNumber(texts.capacitance);
}

void CopyRegulatedPageInputs(const RegulatedPageInputTexts& texts, SettingsRecord& record)
{
    record.RegulatorCircuitName = OrFirst(RegulatorCircuitNameOf(texts.circuitIndex), RegulatorCircuitNameOf);
    // TextToNumber gives 0 for an empty box, as the rated voltage requires.
    record.RatedVoltageList[0] = TextToNumber(texts.ratedVoltage);
    record.MinRatedVoltageList[0] = TextToNumber(texts.lowestVoltage);
    record.FrequencyList[0] = TextToNumber(texts.frequency);
    record.DiodeDropList[0] = TextToNumber(texts.diodeDrop);
    record.RegulatorDropList[0] = TextToNumber(texts.regulatorDrop);
    record.OutputVoltageList[0] = TextToNumber(texts.outputVoltage);
    record.OutputCurrentList[0] = TextToNumber(texts.outputCurrent);
    record.CapacitanceList[0] = TextToNumber(texts.capacitance);
}
