#include "settingscommand.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

#include "calc/numbertext.h"
#include "commandline.h"
#include "displaywidth.h"
#include "exitstatus.h"
#include "outputbuffer.h"
#include "pagedescription.h"
#include "settings/codepage936.h"
#include "settings/programfilepath.h"
#include "settings/settingsfile.h"
#include "settingssource.h"
#include "utf8text.h"

namespace {

constexpr std::string_view Flags[] = {"--json"};

struct ListField {
    std::string_view name;
    ValueList SettingsRecord::*list;
};

// In the order of the file.
constexpr ListField Lists[] = {
    {"FrequencyList", &SettingsRecord::FrequencyList},
    {"DiodeDropList", &SettingsRecord::DiodeDropList},
    {"RegulatorDropList", &SettingsRecord::RegulatorDropList},
    {"RatedVoltageList", &SettingsRecord::RatedVoltageList},
    {"MinRatedVoltageList", &SettingsRecord::MinRatedVoltageList},
    {"CapacitanceList", &SettingsRecord::CapacitanceList},
    {"OutputVoltageList", &SettingsRecord::OutputVoltageList},
    {"OutputCurrentList", &SettingsRecord::OutputCurrentList},
};

struct TextField {
    std::string_view name;
    std::string SettingsRecord::*text;
    bool reserved;  // raw code page 936 bytes
};

constexpr TextField Texts[] = {
    {"ReservedText1", &SettingsRecord::ReservedText1, true},
    {"ReservedText2", &SettingsRecord::ReservedText2, true},
    {"DiodeSeriesName", &SettingsRecord::DiodeSeriesName, false},
    {"RectifierCircuitName", &SettingsRecord::RectifierCircuitName, false},
    {"RegulatorCircuitName", &SettingsRecord::RegulatorCircuitName, false},
    {"ReservedText3", &SettingsRecord::ReservedText3, true},
};


std::string_view ModeOf(std::int16_t diodeSelectMode)
{
    return diodeSelectMode != 0 ? "auto" : "series";
}

std::string Hex(std::string_view bytes)
{
    static constexpr char Digits[] = "0123456789ABCDEF";
    std::string hex;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        hex += Digits[byte >> 4];
        hex += Digits[byte & 0xF];
    }
    return hex;
}

// "lists": each list's current value and its presets.
void WriteJsonLists(OutputBuffer& out, const SettingsRecord& record)
{
    out.Append("\"lists\":{");
    for (std::size_t i = 0; i < std::size(Lists); ++i) {
        const ValueList& list = record.*Lists[i].list;
        if (i > 0)
            out.Append(',');
        out.AppendJsonString(Lists[i].name);
        out.Append(":{\"current\":");
        out.AppendJsonNumber(list[0]);
        out.Append(",\"presets\":[");
        const std::vector<float> presets = list.PagePresets();
        for (std::size_t k = 0; k < presets.size(); ++k) {
            if (k > 0)
                out.Append(',');
            out.AppendJsonNumber(presets[k]);
        }
        out.Append("]}");
    }
    out.Append('}');
}

// The texts, each after a comma: reserved ones are raw bytes, shown as text
// when they are code page 936.
void WriteJsonTexts(OutputBuffer& out, const SettingsRecord& record)
{
    for (const TextField& field : Texts) {
        const std::string& text = record.*field.text;
        out.Append(',');
        out.AppendJsonString(field.name);
        out.Append(':');
        if (!field.reserved) {
            out.AppendJsonString(text);
            continue;
        }
        if (const auto utf8 = Cp936ToUtf8(text)) {
            out.Append("{\"text\":");
            out.AppendJsonString(*utf8);
        } else {
            out.Append("{\"hex\":");
            out.AppendJsonString(Hex(text));
        }
        out.Append('}');
    }
}

void WriteJson(OutputBuffer& out, const std::string& path, const SettingsRecord& record)
{
    out.Append("{\"file\":");
    out.AppendJsonString(path);
    // A path that is no UTF-8 shows U+FFFD in "file"; its bytes are kept here.
    if (!IsUtf8(path)) {
        out.Append(",\"fileHex\":");
        out.AppendJsonString(Hex(path));
    }
    out.Append(',');
    WriteJsonLists(out, record);
    out.Append(",\"ApplicationType\":{\"value\":");
    out.AppendInteger(record.ApplicationType);
    out.Append(",\"page\":");
    out.AppendJsonString(PageName(PageOfApplicationType(record.ApplicationType)));
    out.Append("},\"DiodeSelectMode\":{\"value\":");
    out.AppendInteger(record.DiodeSelectMode);
    out.Append(",\"mode\":");
    out.AppendJsonString(ModeOf(record.DiodeSelectMode));
    out.Append('}');
    WriteJsonTexts(out, record);
    out.Append("}\n");
}

void WriteTable(OutputBuffer& out, const std::string& path, const SettingsRecord& record)
{
    std::size_t width = DisplayWidth("Cini.dat");
    for (const ListField& list : Lists)
        width = std::max(width, list.name.size());
    for (const TextField& text : Texts)
        width = std::max(width, text.name.size());
    width += 2;
    auto head = [&](std::string_view name) { AppendPadded(out, name, width); };

    head("Cini.dat");
    out.Append(path);
    out.Append('\n');
    for (const ListField& field : Lists) {
        const ValueList& list = record.*field.list;
        head(field.name);
        AppendPadded(out, NumberToText(list[0]), 10);
        out.Append('[');
        bool first = true;
        for (const float preset : list.PagePresets()) {
            if (!first)
                out.Append(' ');
            first = false;
            out.Append(NumberToText(preset));
        }
        out.Append("]\n");
    }
    head("ApplicationType");
    out.AppendInteger(record.ApplicationType);
    out.Append(" (" + std::string(PageDescriptionOf(PageOfApplicationType(record.ApplicationType)).title) + ")\n");
    head("DiodeSelectMode");
    out.AppendInteger(record.DiodeSelectMode);
    out.Append(record.DiodeSelectMode != 0 ? " (自动)\n" : " (按系列)\n");
    for (const TextField& field : Texts) {
        const std::string& text = record.*field.text;
        head(field.name);
        if (!field.reserved) {
            out.Append('"');
            out.Append(text);
            out.Append("\"\n");
        } else if (const auto utf8 = Cp936ToUtf8(text)) {
            out.Append('"');
            out.Append(*utf8);
            out.Append("\"\n");
        } else {
            out.Append("hex ");
            out.Append(Hex(text));
            out.Append('\n');
        }
    }
}

}  // namespace

int RunSettingsCommand(std::span<char* const> arguments)
{
    const CommandLine line(arguments, OptionSpec{{}, Flags, 1, {}});
    const std::string path = line.Positionals().empty() ? DefaultSettingsFilePath(ProgramFolder())
                                                        : SettingsFilePath(line.Positionals().front());
    const SettingsRecord record = ReadSettingsRecord(path);
    OutputBuffer out(stdout);
    if (line.Has("--json"))
        WriteJson(out, path, record);
    else
        WriteTable(out, path, record);
    out.Flush();
    return ExitResults;
}
