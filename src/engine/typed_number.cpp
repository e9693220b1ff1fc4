#include "engine/typed_number.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>
#include <system_error>

namespace engine {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The length of the run of digits at `at`.
std::size_t digitsAt(std::string_view s, std::size_t at) {
    std::size_t n = 0;
    while (at + n < s.size() && isDigit(s[at + n])) ++n;
    return n;
}

}  // namespace

std::optional<double> typedDecimal(std::string_view s) {
    std::size_t at = 0;
    if (at < s.size() && s[at] == '-') ++at;
    const std::size_t whole = digitsAt(s, at);
    at += whole;
    std::size_t fraction = 0;
    if (at < s.size() && s[at] == '.') {
        fraction = digitsAt(s, at + 1);
        at += 1 + fraction;
    }
    if (whole == 0 && fraction == 0) return std::nullopt;
    if (at < s.size() && (s[at] == 'e' || s[at] == 'E')) {
        std::size_t sign = at + 1 < s.size() && (s[at + 1] == '+' || s[at + 1] == '-') ? 1 : 0;
        const std::size_t exponent = digitsAt(s, at + 1 + sign);
        if (exponent == 0) return std::nullopt;
        at += 1 + sign + exponent;
    }
    if (at != s.size()) return std::nullopt;
    // strtod, not from_chars: the browser build's library has no floating from_chars.
    const std::string text(s);
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    // Out of range ("1e999", or "1e-400" that would round to 0) is no number.
    if (errno != 0 || end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<long long> typedWholeNumber(std::string_view s, long long max) {
    if (s.empty() || digitsAt(s, 0) != s.size()) return std::nullopt;
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || v > max) return std::nullopt;
    return v;
}

}  // namespace engine
