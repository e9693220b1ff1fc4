#pragma once
// UTF-8 <-> UTF-16. Engine text is UTF-16 (std::u16string): text lengths and
// letter indices of labels count 16-bit code units.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Decodes UTF-8. Returns nullopt on malformed input (bad lead or continuation
// bytes, overlong forms, surrogate code points, values past U+10FFFF).
// Code points above U+FFFF become surrogate pairs.
std::optional<std::u16string> utf8ToUtf16(std::string_view utf8);

// Like utf8ToUtf16, but replaces each malformed sequence with U+FFFD.
std::u16string utf8ToUtf16Lossy(std::string_view utf8);

// Encodes UTF-16; an unpaired surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// The two halves of a surrogate pair, which stands for a code point above U+FFFF.
constexpr bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
constexpr bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// The code point at text[i] (i < text.size()): the pair's when text[i] begins
// one (it is then above U+FFFF), U+FFFD for a surrogate that is no pair's
// first half (the second half of one included), else the unit itself.
char32_t codePointAt(std::u16string_view text, std::size_t i);

}  // namespace engine
