#pragma once
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

// What one command accepts after its name.
struct OptionSpec {
    std::span<const std::string_view> valueOptions;  // "--name VALUE" or "--name=VALUE"
    std::span<const std::string_view> flags;         // "--json"
    std::size_t maxPositionals = 0;
    std::span<const std::string_view> repeatable;  // value options that may be given more than once
};

// The arguments after the command name, checked against an OptionSpec.
// Throws UsageError for an unknown option, a missing value, an option given
// twice (unless repeatable) or too many positional arguments.
class CommandLine {
public:
    CommandLine(std::span<char* const> arguments, const OptionSpec& accepted);

    // The first value of an option; every value of a repeatable one.
    std::optional<std::string_view> Value(std::string_view option) const;
    std::vector<std::string_view> Values(std::string_view option) const;
    bool Has(std::string_view flag) const;
    const std::vector<std::string_view>& Positionals() const { return positionals_; }

private:
    std::vector<std::pair<std::string_view, std::string_view>> values_;
    std::vector<std::string_view> flags_;
    std::vector<std::string_view> positionals_;
};
