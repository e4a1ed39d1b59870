/*
 * Times encoding, decoding and writing a settings record; all three use the record FullRecord
 * makes, built before the timed loop so that its cost is not counted.
 */
#include <benchmark/benchmark.h>

#include <filesystem>

#include "settings/settingsfile.h"

namespace {

// Entry i of the capacitance list gets 100 + i, so entry 5 holds 105. The names contain Chinese
// text, so the encoder meets non-ASCII input.
SettingsRecord FullRecord()
{
    SettingsRecord record;
    for (std::size_t i = 0; i < record.CapacitanceList.Size(); ++i)
        record.CapacitanceList[i] = static_cast<float>(100 + i);
    record.DiodeSeriesName = "1N4000系列";
    record.RectifierCircuitName = "桥式整流_电容滤波";
    record.RegulatorCircuitName = "桥式整流电容滤波稳压(±)";
    return record;
}

void BM_EncodeSettingsRecord(benchmark::State& state)
{
    const SettingsRecord record = FullRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(EncodeSettingsRecord(record));
}
BENCHMARK(BM_EncodeSettingsRecord);

void BM_DecodeSettingsRecord(benchmark::State& state)
{
    const EncodedSettings encoded = EncodeSettingsRecord(FullRecord());
    SettingsRecord record;
    for (auto _ : state)
        benchmark::DoNotOptimize(DecodeSettingsRecord(encoded.bytes, record));
}
BENCHMARK(BM_DecodeSettingsRecord);

// The whole write of Cini.dat, flushed to the disk as the program does it.
void BM_WriteSettingsFile(benchmark::State& state)
{
    // Creating and removing the folder stay outside the timed loop, which leaves only the write
    // itself to be measured.
    const std::string folder = std::filesystem::temp_directory_path() / "volmira-bench";
    std::filesystem::create_directories(folder);
    const SettingsRecord record = FullRecord();
    for (auto _ : state)
        benchmark::DoNotOptimize(WriteSettingsFile(folder, record));
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_WriteSettingsFile)->Unit(benchmark::kMicrosecond);

}  // namespace
