#pragma once
// UTF-8 <-> UTF-16. Engine text is UTF-16 (std::u16string): text lengths and
// letter indices of labels count 16-bit code units.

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

}  // namespace engine
