#pragma once
#include <string>
#include <string_view>

// A text as one CSV field: on one line, quoted when it holds a comma or a
// quote; a number as every CSV of the house writes it.
std::string CsvField(std::string_view text);
std::string CsvNumber(double value);
