#pragma once
// Numbers as a person types them on a command line, in a setting or in a
// script line: plain decimal, nothing else. strtod and sscanf also take hex
// ("0x10" is 16), "inf", "nan", leading blanks and values past the type's
// range; each of those is a typing error here, not a number.

#include <optional>
#include <string_view>

namespace engine {

// [-]DIGITS[.DIGITS][e[+-]DIGITS] (or [-].DIGITS), finite; none otherwise.
std::optional<double> typedDecimal(std::string_view text);

// DIGITS only (no sign), at most `max`; none otherwise.
std::optional<long long> typedWholeNumber(std::string_view text, long long max);

}  // namespace engine
