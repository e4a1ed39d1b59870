/*
 * Sorts a command's arguments into positionals, flags and option values in a single pass and
 * throws UsageError at the first one that the given OptionSpec does not allow. The lookups only
 * read what that pass stored.
 */
#include "commandline.h"

#include <algorithm>
#include <string>

#include "usageerror.h"
#include "utf8text.h"

namespace {

bool Contains(std::span<const std::string_view> names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

CommandLine::CommandLine(std::span<char* const> arguments, const OptionSpec& accepted)
{
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        // A single dash does not make an option, so "-5" on its own is a positional.
        if (!argument.starts_with("--")) {
            if (positionals_.size() >= accepted.maxPositionals)
                throw UsageError("unexpected argument '" + Echo(argument) + "'");
            positionals_.push_back(argument);
            continue;
        }
        std::string_view name = argument;
        std::optional<std::string_view> inlineValue;
        // Splits at the first "=" only: "--netlist=low:a=b" has the value "low:a=b".
        if (const std::size_t equals = argument.find('='); equals != std::string_view::npos) {
            name = argument.substr(0, equals);
            inlineValue = argument.substr(equals + 1);
        }
        if (Contains(accepted.flags, name)) {
            if (inlineValue)
                throw UsageError(Echo(name) + " takes no value");
            // A repeated flag is stored once and is no error, unlike a repeated value option.
            if (!Has(name))
                flags_.push_back(name);
            continue;
        }
        if (!Contains(accepted.valueOptions, name))
            throw UsageError("unknown option " + Echo(name));
        // Value searches what the loop has stored so far.
        if (Value(name) && !Contains(accepted.repeatable, name))
            throw UsageError(Echo(name) + " given twice");
        if (inlineValue) {
            values_.emplace_back(name, *inlineValue);
            continue;
        }
        // The next argument is the value even when it starts with "-":
        // negative numbers are values too.
        if (i + 1 >= arguments.size())
            throw UsageError(Echo(name) + " needs a value");
        // The increment consumes the value, so the loop does not read it as an argument again.
        values_.emplace_back(name, std::string_view(arguments[++i]));
    }
}

// Gives the first value; for a repeatable option Values returns all, in command-line order.
std::optional<std::string_view> CommandLine::Value(std::string_view option) const
{
    for (const auto& [name, value] : values_)
        if (name == option)
            return value;
    return std::nullopt;
}

std::vector<std::string_view> CommandLine::Values(std::string_view option) const
{
    std::vector<std::string_view> values;
    for (const auto& [name, value] : values_)
        if (name == option)
            values.push_back(value);
    return values;
}

bool CommandLine::Has(std::string_view flag) const
{
    return std::find(flags_.begin(), flags_.end(), flag) != flags_.end();
}
