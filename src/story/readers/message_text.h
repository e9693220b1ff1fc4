#pragma once
// Helpers for quoting file content inside a diagnostic: content can be huge,
// binary or malformed, and a message must stay one short, printable line.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace story {

// The text in double quotes, cut after a few dozen characters; control
// characters and malformed bytes are written as \xNN.
std::string quoteText(std::string_view raw);

// The same without the quotes, cut after `maxChars` characters.
std::string printableText(std::string_view raw, std::size_t maxChars);

// "U+3000".
std::string codePointName(std::uint32_t codePoint);

}  // namespace story
