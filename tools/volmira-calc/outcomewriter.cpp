#include "outcomewriter.h"

#include <algorithm>

#include "calc/numbertext.h"
#include "displaywidth.h"
#include "outputbuffer.h"

namespace {

constexpr std::string_view CircuitCaption = "电路类型";
constexpr std::string_view InputHeading = "数据输入";
constexpr std::string_view TransformerHeading = "整流变压器数据";
constexpr std::string_view FilterHeading = "滤波参数数据";
constexpr std::string_view StatusCaption = "状态";
constexpr std::string_view DiodeDropPattern = "#0.0##";
constexpr std::size_t Indent = 2;
constexpr std::size_t MinimumColumn = 10;

std::string_view IconName(MessageIcon icon)
{
    switch (icon) {
    case MessageIcon::Information: return "information";
    case MessageIcon::Exclamation: return "exclamation";
    case MessageIcon::Warning: return "warning";
    }
    return "information";
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\r' || c == '\n' || c == '\t';
}

// A message on one line: runs of blanks and line breaks become one blank;
// inside a quoted CSV field a quote is doubled.
void AppendOneLine(OutputBuffer& out, std::string_view text, bool doubleQuotes)
{
    bool pendingBlank = false;
    bool any = false;
    for (const char c : text) {
        if (IsBlank(c)) {
            pendingBlank = any;
            continue;
        }
        if (pendingBlank)
            out.Append(' ');
        pendingBlank = false;
        any = true;
        if (doubleQuotes && c == '"')
            out.Append('"');
        out.Append(c);
    }
}

bool IsTransformerResult(ResultField field)
{
    return field == ResultField::SecondaryVoltage || field == ResultField::SecondaryCurrent ||
           field == ResultField::TransformerPower;
}

}  // namespace

std::string_view EndName(CalculationEnd end)
{
    switch (end) {
    case CalculationEnd::Completed: return "completed";
    case CalculationEnd::Stopped: return "stopped";
    case CalculationEnd::Faulted: return "faulted";
    }
    return "completed";
}

void AppendJsonMessages(OutputBuffer& out, const std::vector<UserMessage>& messages)
{
    out.Append('[');
    for (std::size_t i = 0; i < messages.size(); ++i) {
        if (i > 0)
            out.Append(',');
        out.Append("{\"icon\":");
        out.AppendJsonString(IconName(messages[i].icon));
        out.Append(",\"title\":");
        out.AppendJsonString(messages[i].title);
        out.Append(",\"text\":");
        out.AppendJsonString(messages[i].text);
        out.Append('}');
    }
    out.Append(']');
}

OutcomeWriter::OutcomeWriter(OutputBuffer& out, const PageDescription& page, int circuitIndex, OutputFormat format,
                             std::optional<std::size_t> sweptInput)
    : out_(out), page_(page), circuitIndex_(circuitIndex), circuitName_(page.circuitNameOf(circuitIndex)),
      format_(format), sweptInput_(sweptInput)
{
    for (std::size_t i = 0; i < ResultFieldCount; ++i) {
        const auto field = static_cast<ResultField>(i);
        if (!page.resultCaptions[i].empty() && page.produces(circuitIndex, field))
            columns_.push_back(field);
    }
    captionWidth_ = DisplayWidth(CircuitCaption);
    for (const PageInput& input : page.inputs)
        captionWidth_ = std::max(captionWidth_, DisplayWidth(input.caption));
    for (const std::string_view caption : page.resultCaptions)
        captionWidth_ = std::max(captionWidth_, DisplayWidth(caption));
    captionWidth_ += 2;
    if (sweptInput) {
        auto width = [](std::string_view caption) { return std::max(DisplayWidth(caption), MinimumColumn) + 2; };
        columnWidths_.push_back(width(page.inputs[*sweptInput].caption));
        for (const ResultField field : columns_)
            columnWidths_.push_back(width(page.resultCaptions[static_cast<std::size_t>(field)]));
    }
}

void OutcomeWriter::Begin(const InputValues& values)
{
    if (format_ == OutputFormat::Csv) {
        if (sweptInput_) {
            out_.Append(page_.inputs[*sweptInput_].field);
            out_.Append(',');
        }
        for (const ResultField field : columns_) {
            out_.Append(ResultFieldName(field));
            out_.Append(',');
        }
        out_.Append("status\n");
        return;
    }
    if (format_ == OutputFormat::Json && sweptInput_) {
        for (std::size_t i = 0; i < page_.inputs.size(); ++i) {
            if (i == *sweptInput_)
                continue;
            fixedInputJson_[i] = JsonNumberText(values[i]);
        }
    }
    if (format_ != OutputFormat::Table || !sweptInput_)
        return;
    // The inputs that stay the same, then a header of captions.
    out_.Append(page_.title);
    out_.Append('\n');
    out_.AppendRepeated(' ', Indent);
    AppendPadded(out_, CircuitCaption, captionWidth_);
    out_.Append(circuitName_);
    out_.Append('\n');
    for (std::size_t i = 0; i < page_.inputs.size(); ++i) {
        if (i == *sweptInput_)
            continue;
        out_.AppendRepeated(' ', Indent);
        AppendPadded(out_, page_.inputs[i].caption, captionWidth_);
        out_.Append(NumberToText(values[i]));
        out_.Append('\n');
    }
    out_.Append('\n');
    AppendPadded(out_, page_.inputs[*sweptInput_].caption, columnWidths_[0]);
    for (std::size_t c = 0; c < columns_.size(); ++c)
        AppendPadded(out_, page_.resultCaptions[static_cast<std::size_t>(columns_[c])], columnWidths_[c + 1]);
    out_.Append(StatusCaption);
    out_.Append('\n');
}

void OutcomeWriter::Write(const InputValues& values, const PageOutcome& outcome, const ConductionState& conduction)
{
    switch (format_) {
    case OutputFormat::Json: WriteJson(values, outcome, conduction); break;
    case OutputFormat::Csv: WriteCsvRow(values, outcome); break;
    case OutputFormat::Table:
        if (sweptInput_)
            WriteTableRow(values, outcome);
        else
            WriteTable(values, outcome);
        break;
    }
    out_.EndRecord();
}

void OutcomeWriter::WriteJson(const InputValues& values, const PageOutcome& outcome,
                              const ConductionState& conduction)
{
    out_.Append("{\"page\":");
    out_.AppendJsonString(PageName(page_.page));
    out_.Append(",\"status\":");
    out_.AppendJsonString(EndName(outcome.end));
    out_.Append(",\"circuit\":{\"index\":");
    out_.AppendInteger(circuitIndex_);
    out_.Append(",\"name\":");
    out_.AppendJsonString(circuitName_);
    out_.Append("},\"inputs\":{");
    for (std::size_t i = 0; i < page_.inputs.size(); ++i) {
        if (i > 0)
            out_.Append(',');
        out_.AppendJsonString(page_.inputs[i].field);
        out_.Append(':');
        if (fixedInputJson_[i].empty())
            out_.AppendJsonNumber(values[i]);
        else
            out_.Append(fixedInputJson_[i]);
    }
    out_.Append('}');
    if (outcome.newDiodeDrop) {
        out_.Append(",\"DiodeDrop\":{\"value\":");
        out_.AppendJsonNumber(*outcome.newDiodeDrop);
        out_.Append(",\"text\":");
        out_.AppendJsonString(FormatNumber(*outcome.newDiodeDrop, DiodeDropPattern));
        out_.Append('}');
    }
    out_.Append(",\"results\":{");
    bool first = true;
    for (std::size_t i = 0; i < ResultFieldCount; ++i) {
        const auto& result = outcome.results[i];
        if (!result)
            continue;
        if (!first)
            out_.Append(',');
        first = false;
        out_.AppendJsonString(ResultFieldName(static_cast<ResultField>(i)));
        out_.Append(":{\"value\":");
        out_.AppendJsonNumber(result->value);
        out_.Append(",\"text\":");
        out_.AppendJsonString(result->text);
        out_.Append('}');
    }
    const std::pair<std::string_view, float> conductionFields[] = {
        {"Frequency", conduction.Frequency},       {"ReferencePeriod", conduction.ReferencePeriod},
        {"TimeConstant", conduction.TimeConstant}, {"Instant", conduction.Instant},
        {"DecayLevel", conduction.DecayLevel},     {"SineLevel", conduction.SineLevel},
        {"Deviation", conduction.Deviation},       {"ConductionTime", conduction.ConductionTime},
    };
    out_.Append("},\"conduction\":{");
    first = true;
    for (const auto& [name, value] : conductionFields) {
        if (!first)
            out_.Append(',');
        first = false;
        out_.AppendJsonString(name);
        out_.Append(':');
        out_.AppendJsonNumber(value);
    }
    out_.Append("},\"messages\":");
    AppendJsonMessages(out_, outcome.messages);
    out_.Append("}\n");
}

void OutcomeWriter::WriteCsvRow(const InputValues& values, const PageOutcome& outcome)
{
    if (sweptInput_) {
        out_.AppendNumber(values[*sweptInput_]);
        out_.Append(',');
    }
    for (const ResultField field : columns_) {
        if (const auto& result = outcome.results[static_cast<std::size_t>(field)])
            out_.AppendNumber(result->value);
        out_.Append(',');
    }
    WriteStatus(outcome, true);
    out_.Append('\n');
}

// "completed", or how the run ended followed by its last message.
void OutcomeWriter::WriteStatus(const PageOutcome& outcome, bool csv)
{
    if (outcome.end == CalculationEnd::Completed || outcome.messages.empty()) {
        out_.Append(EndName(outcome.end));
        return;
    }
    const std::string_view text = outcome.messages.back().text;
    const bool quoted = csv && text.find_first_of(",\"") != std::string_view::npos;
    if (quoted)
        out_.Append('"');
    out_.Append(EndName(outcome.end));
    out_.Append(": ");
    AppendOneLine(out_, text, quoted);
    if (quoted)
        out_.Append('"');
}

void OutcomeWriter::WriteTable(const InputValues& values, const PageOutcome& outcome)
{
    auto line = [this](std::string_view caption, std::string_view text) {
        out_.AppendRepeated(' ', Indent);
        AppendPadded(out_, caption, captionWidth_);
        out_.Append(text);
        out_.Append('\n');
    };
    out_.Append(page_.title);
    out_.Append('\n');
    out_.Append(InputHeading);
    out_.Append('\n');
    line(CircuitCaption, circuitName_);
    for (std::size_t i = 0; i < page_.inputs.size(); ++i) {
        // The page's drop box shows the drop taken from the diode tables.
        if (i == page_.diodeDropInput && outcome.newDiodeDrop)
            line(page_.inputs[i].caption, FormatNumber(*outcome.newDiodeDrop, DiodeDropPattern));
        else
            line(page_.inputs[i].caption, NumberToText(values[i]));
    }
    bool filterHeadingShown = false;
    bool transformerHeadingShown = false;
    for (std::size_t i = 0; i < ResultFieldCount; ++i) {
        const auto& result = outcome.results[i];
        if (!result)
            continue;
        const auto field = static_cast<ResultField>(i);
        bool& shown = IsTransformerResult(field) ? transformerHeadingShown : filterHeadingShown;
        if (!shown) {
            out_.Append(IsTransformerResult(field) ? TransformerHeading : FilterHeading);
            out_.Append('\n');
            shown = true;
        }
        line(page_.resultCaptions[i], result->text);
    }
    WriteMessages(outcome);
}

void OutcomeWriter::WriteTableRow(const InputValues& values, const PageOutcome& outcome)
{
    AppendPadded(out_, NumberToText(values[*sweptInput_]), columnWidths_[0]);
    for (std::size_t c = 0; c < columns_.size(); ++c) {
        const auto& result = outcome.results[static_cast<std::size_t>(columns_[c])];
        AppendPadded(out_, result ? std::string_view(result->text) : std::string_view("-"), columnWidths_[c + 1]);
    }
    if (outcome.end == CalculationEnd::Completed)
        out_.Append("ok");
    else
        WriteStatus(outcome, false);
    out_.Append('\n');
}

// Every message box of the run, in order: "[title] text", the text's lines
// indented below each other.
void OutcomeWriter::WriteMessages(const PageOutcome& outcome)
{
    for (const UserMessage& message : outcome.messages) {
        out_.Append('[');
        out_.Append(message.title);
        out_.Append("] ");
        const std::size_t indent = DisplayWidth(message.title) + 3;
        bool lineStart = false;
        for (const char c : message.text) {
            if (c == '\r')
                continue;
            if (c != '\n' && lineStart)
                out_.AppendRepeated(' ', indent);
            lineStart = c == '\n';
            out_.Append(c);
        }
        out_.Append('\n');
    }
}
