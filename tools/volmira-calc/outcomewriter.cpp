#include "outcomewriter.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <span>
#include <string>

#include "calc/numbertext.h"
#include "displaywidth.h"
#include "outputbuffer.h"
#include "utf8text.h"

namespace {

using Json = nlohmann::ordered_json;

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

// Streams a JSON document as it is told, so a calculation's rows allocate
// nothing.
class JsonStream {
public:
    explicit JsonStream(OutputBuffer& out) : out_(out) {}
    void Key(std::string_view key)
    {
        Separate();
        out_.AppendJsonString(key);
        out_.Append(':');
        afterKey_ = true;
    }
    void String(std::string_view text)
    {
        Separate();
        out_.AppendJsonString(text);
    }
    void Integer(long long value)
    {
        Separate();
        out_.AppendInteger(value);
    }
    // `text`, when given, is the value's text written before.
    void Number(float value, std::string_view text = {})
    {
        Separate();
        if (text.empty())
            out_.AppendJsonNumber(value);
        else
            out_.Append(text);
    }
    // '{' or '['.
    void Open(char bracket)
    {
        Separate();
        out_.Append(bracket);
        first_ = true;
    }
    void Close(char bracket)
    {
        out_.Append(bracket);
        first_ = false;
    }

private:
    void Separate()
    {
        if (!afterKey_ && !first_)
            out_.Append(',');
        afterKey_ = false;
        first_ = false;
    }

    OutputBuffer& out_;
    bool first_ = true;
    bool afterKey_ = false;
};

// Builds the same document as a value, for a document made of several
// (the verification's). Its texts and numbers are the values the stream's
// text stands for: a bad UTF-8 part U+FFFD, a float the double its shortest
// text reads as.
class JsonBuilder {
public:
    void Key(std::string_view key) { key_ = key; }
    void String(std::string_view text) { Put(ValidUtf8(text)); }
    void Integer(long long value) { Put(value); }
    void Number(float value, std::string_view = {})
    {
        const std::string text = JsonNumberText(value);
        if (text == "null") {
            Put(nullptr);
        } else if (text.find_first_of(".e") == std::string::npos) {
            long long whole = 0;
            std::from_chars(text.data(), text.data() + text.size(), whole);
            Put(whole);
        } else {
            Put(std::strtod(text.c_str(), nullptr));
        }
    }
    void Open(char bracket) { open_.push_back(&Put(bracket == '[' ? Json::array() : Json::object())); }
    void Close(char) { open_.pop_back(); }
    Json Take() { return std::move(root_); }

private:
    // Only the innermost open value grows, so the pointers to those around
    // it stay valid.
    Json& Put(Json value)
    {
        if (open_.empty())
            return root_ = std::move(value);
        Json& into = *open_.back();
        if (into.is_array()) {
            into.push_back(std::move(value));
            return into.back();
        }
        return into[key_] = std::move(value);
    }

    Json root_;
    std::vector<Json*> open_;
    std::string key_;
};

template <class Doc>
void TellMessages(Doc& doc, const std::vector<UserMessage>& messages)
{
    doc.Open('[');
    for (const UserMessage& message : messages) {
        doc.Open('{');
        doc.Key("icon");
        doc.String(IconName(message.icon));
        doc.Key("title");
        doc.String(message.title);
        doc.Key("text");
        doc.String(message.text);
        doc.Close('}');
    }
    doc.Close(']');
}

// What a run's document says of the page and circuit; the sweep's fixed
// inputs as written before (empty: none).
struct OutcomeHead {
    const PageDescription& page;
    int circuitIndex;
    std::string_view circuitName;
    std::span<const std::string> fixedInputTexts;
};

// The parts of a run's JSON document, told to a stream or a builder alike.
template <class Doc>
void TellCircuit(Doc& doc, const OutcomeHead& head)
{
    doc.Key("circuit");
    doc.Open('{');
    doc.Key("index");
    doc.Integer(head.circuitIndex);
    doc.Key("name");
    doc.String(head.circuitName);
    doc.Close('}');
}

template <class Doc>
void TellInputs(Doc& doc, const OutcomeHead& head, const InputValues& values)
{
    doc.Key("inputs");
    doc.Open('{');
    for (std::size_t i = 0; i < head.page.inputs.size(); ++i) {
        doc.Key(head.page.inputs[i].field);
        doc.Number(values[i], i < head.fixedInputTexts.size() ? std::string_view(head.fixedInputTexts[i]) : "");
    }
    doc.Close('}');
}

// The drop the diode tables gave, where they gave one.
template <class Doc>
void TellDiodeDrop(Doc& doc, const PageOutcome& outcome)
{
    if (!outcome.newDiodeDrop)
        return;
    doc.Key("DiodeDrop");
    doc.Open('{');
    doc.Key("value");
    doc.Number(*outcome.newDiodeDrop);
    doc.Key("text");
    doc.String(FormatNumber(*outcome.newDiodeDrop, DiodeDropPattern));
    doc.Close('}');
}

template <class Doc>
void TellResults(Doc& doc, const PageOutcome& outcome)
{
    doc.Key("results");
    doc.Open('{');
    for (std::size_t i = 0; i < ResultFieldCount; ++i) {
        const auto& result = outcome.results[i];
        if (!result)
            continue;
        doc.Key(ResultFieldName(static_cast<ResultField>(i)));
        doc.Open('{');
        doc.Key("value");
        doc.Number(result->value);
        doc.Key("text");
        doc.String(result->text);
        doc.Close('}');
    }
    doc.Close('}');
}

template <class Doc>
void TellConduction(Doc& doc, const ConductionState& conduction)
{
    const std::pair<std::string_view, float> fields[] = {
        {"Frequency", conduction.Frequency},       {"ReferencePeriod", conduction.ReferencePeriod},
        {"TimeConstant", conduction.TimeConstant}, {"Instant", conduction.Instant},
        {"DecayLevel", conduction.DecayLevel},     {"SineLevel", conduction.SineLevel},
        {"Deviation", conduction.Deviation},       {"ConductionTime", conduction.ConductionTime},
    };
    doc.Key("conduction");
    doc.Open('{');
    for (const auto& [name, value] : fields) {
        doc.Key(name);
        doc.Number(value);
    }
    doc.Close('}');
}

// The run's own document, as the JSON format writes it.
template <class Doc>
void TellOutcome(Doc& doc, const OutcomeHead& head, const InputValues& values, const PageOutcome& outcome,
                 const ConductionState& conduction)
{
    doc.Open('{');
    doc.Key("page");
    doc.String(PageName(head.page.page));
    doc.Key("status");
    doc.String(EndName(outcome.end));
    TellCircuit(doc, head);
    TellInputs(doc, head, values);
    TellDiodeDrop(doc, outcome);
    TellResults(doc, outcome);
    TellConduction(doc, conduction);
    doc.Key("messages");
    TellMessages(doc, outcome.messages);
    doc.Close('}');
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
    JsonStream stream(out);
    TellMessages(stream, messages);
}

Json VerificationHeadJson(const PageDescription& page, int circuitIndex, const InputValues& values,
                         const PageOutcome& outcome, const ConductionState& conduction)
{
    const std::string circuitName = page.circuitNameOf(circuitIndex);
    const OutcomeHead head{page, circuitIndex, circuitName, {}};
    JsonBuilder doc;
    doc.Open('{');
    doc.Key("page");
    doc.String(PageName(page.page));
    TellCircuit(doc, head);
    TellInputs(doc, head, values);
    doc.Key("quick");
    doc.Open('{');
    doc.Key("status");
    doc.String(EndName(outcome.end));
    TellResults(doc, outcome);
    TellDiodeDrop(doc, outcome);
    TellConduction(doc, conduction);
    doc.Key("messages");
    TellMessages(doc, outcome.messages);
    doc.Close('}');
    doc.Close('}');
    return doc.Take();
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
    JsonStream stream(out_);
    TellOutcome(stream, OutcomeHead{page_, circuitIndex_, circuitName_, fixedInputJson_}, values, outcome, conduction);
    out_.Append('\n');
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
