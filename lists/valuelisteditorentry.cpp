/*
 * Keeps the fixed table that sets the preset editors apart and hands it out whole or one row at a
 * time. A row names its list as a pointer to a member of SettingsRecord, so it holds no record and
 * the editor applies it to the one it works on. The rows live as long as the program, so spans,
 * references and pointers to them may be kept.
 */
#include "lists/valuelisteditorentry.h"

#include <array>

namespace {

// Every editor's window title is " Volmira " and its heading, except the two
// that were left with the designer's "Form1".
const std::array<ValueListEditorEntry, 8> Table{{
    {"frmDataPV", "数据管理 ─ 额定电压", &SettingsRecord::RatedVoltageList, "V", 50, "10",
     " Volmira 数据管理 ─ 额定电压", "mnuSelDataPV", "额定电压"},
    {"frmDataPVL", "数据管理 ─ 额定电压最低值", &SettingsRecord::MinRatedVoltageList, "V", 50, "10",
     " Volmira 数据管理 ─ 额定电压最低值", "mnuSelDataPVL", "额定电压最低值"},
    {"frmDataF", "数据管理 ─ 电源频率", &SettingsRecord::FrequencyList, "Hz", 50, "10",
     "Form1", "mnuSelDataF", "电源频率"},
    {"frmDataRegU", "数据管理 ─ 稳压器最小压降", &SettingsRecord::RegulatorDropList, "V", 50, "10",
     " Volmira 数据管理 ─ 稳压器最小压降", "mnuSelDataRegIC", "稳压器最小压降"},
    {"frmDataUd", "数据管理 ─ 二极管压降", &SettingsRecord::DiodeDropList, "V", 50, "2",
     "Form1", "mnuSelDataDio", "二极管压降"},
    {"frmDataC", "数据管理 ─ 滤波电容", &SettingsRecord::CapacitanceList, "μF", 100, "10",
     " Volmira 数据管理 ─ 滤波电容", "mnuSelDataC", "滤波电容值"},
    {"frmDataEV", "数据管理 ─ 输出电压", &SettingsRecord::OutputVoltageList, "V", 100, "10",
     " Volmira 数据管理 ─ 输出电压", "mnuSelDataEV", "输出电压"},
    {"frmDataEI", "数据管理 ─ 输出电流", &SettingsRecord::OutputCurrentList, "A", 100, "10",
     " Volmira 数据管理 ─ 输出电流", "mnuSelDataEI", "输出电流"},
}};

}  // namespace

std::span<const ValueListEditorEntry> ValueListEditorEntries()
{
    return Table;
}

const ValueListEditorEntry* FindValueListEditorEntry(std::string_view windowName)
{
    // The string_view compares contents, so upper and lower case matter: "frmDataF" finds the
    // third row, "frmdataf" none. The loop takes references because the address of a row is
    // returned.
    for (const ValueListEditorEntry& entry : Table)
        if (windowName == entry.windowName)
            return &entry;
    return nullptr;
}
