#pragma once
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "calc/conductionstate.h"
#include "pagedescription.h"

class OutputBuffer;

enum class OutputFormat { Table, Json, Csv };

// The message boxes as a JSON array of {icon, title, text}.
void AppendJsonMessages(OutputBuffer& out, const std::vector<UserMessage>& messages);

// The head of a verification's document: the page, the circuit and the
// inputs, then under "quick" the run's status, results, diode drop,
// conduction and messages, each the value the JSON format writes.
nlohmann::ordered_json VerificationHeadJson(const PageDescription& page, int circuitIndex, const InputValues& values,
                                            const PageOutcome& outcome, const ConductionState& conduction);

// How a calculation ended, as the JSON and CSV outputs name it.
std::string_view EndName(CalculationEnd end);

// Writes the runs of one command in the chosen format: a single run, or the
// rows of a sweep of the input in slot `sweptInput`.
class OutcomeWriter {
public:
    OutcomeWriter(OutputBuffer& out, const PageDescription& page, int circuitIndex, OutputFormat format,
                  std::optional<std::size_t> sweptInput);

    // Before the first run: the CSV header, or the table's head for a sweep.
    void Begin(const InputValues& values);
    void Write(const InputValues& values, const PageOutcome& outcome, const ConductionState& conduction);

private:
    void WriteJson(const InputValues& values, const PageOutcome& outcome, const ConductionState& conduction);
    void WriteCsvRow(const InputValues& values, const PageOutcome& outcome);
    void WriteTable(const InputValues& values, const PageOutcome& outcome);
    void WriteTableRow(const InputValues& values, const PageOutcome& outcome);
    void WriteStatus(const PageOutcome& outcome, bool csv);
    void WriteMessages(const PageOutcome& outcome);

    OutputBuffer& out_;
    const PageDescription& page_;
    int circuitIndex_;
    std::string circuitName_;
    OutputFormat format_;
    std::optional<std::size_t> sweptInput_;
    std::vector<ResultField> columns_;  // the results the circuit produces
    std::size_t captionWidth_ = 0;
    std::vector<std::size_t> columnWidths_;  // table of a sweep: swept value, results, status
    // JSON of a sweep: the inputs that stay the same, formatted once.
    std::array<std::string, MaxPageInputs> fixedInputJson_;
};
