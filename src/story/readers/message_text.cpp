/*
 * Turns arbitrary bytes into a short, printable piece of a message. printableText walks the input
 * one character at a time, asks sequenceLength whether a non-ASCII byte starts a well-formed
 * sequence, and then copies the sequence whole or escapes that one byte through hexByte. quoteText
 * adds the quotes and a fixed limit.
 */
#include "story/readers/message_text.h"

#include <cstdio>

namespace story {
namespace {

constexpr std::size_t kMaxQuotedChars = 40;

// Length of the well-formed UTF-8 sequence at s[i], or 0.
std::size_t sequenceLength(std::string_view s, std::size_t i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    std::size_t len = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4;
    } else {
        return 0;
    }
    // This bound must hold before the loop and the b1 checks read past s[i].
    if (i + len > s.size()) return 0;
    for (std::size_t k = 1; k < len; ++k) {
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
    }
    // Overlong forms, surrogates, values past U+10FFFF and the C1 controls.
    const auto b1 = static_cast<unsigned char>(s[i + 1]);
    if (b0 == 0xC2 && b1 < 0xA0) return 0;
    if (b0 == 0xE0 && b1 < 0xA0) return 0;
    if (b0 == 0xED && b1 >= 0xA0) return 0;
    if (b0 == 0xF0 && b1 < 0x90) return 0;
    if (b0 == 0xF4 && b1 >= 0x90) return 0;
    return len;
}

std::string hexByte(unsigned char b) {
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\x%02X", b);
    return buf;
}

}  // namespace

std::string quoteText(std::string_view raw) {
    return "\"" + printableText(raw, kMaxQuotedChars) + "\"";
}

std::string printableText(std::string_view raw, std::size_t maxChars) {
    std::string out;
    std::size_t chars = 0;
    for (std::size_t i = 0; i < raw.size();) {
        // Tested before the next character is taken, so the ellipsis appears only when something
        // was left out: 40 characters under a limit of 40 come out uncut.
        if (chars == maxChars) {
            out += "…";
            break;
        }
        const auto b = static_cast<unsigned char>(raw[i]);
        if (b < 0x80) {
            if (b < 0x20 || b == 0x7F || b == '"' || b == '\\') {
                out +=
                    (b == '"' || b == '\\') ? std::string("\\") + static_cast<char>(b) : hexByte(b);
            } else {
                out.push_back(static_cast<char>(b));
            }
            ++i;
        } else if (std::size_t len = sequenceLength(raw, i); len > 0) {
            out.append(raw.substr(i, len));
            i += len;
        } else {
            // Only the one byte is consumed, so reading resumes right after it: the bytes E3 41
            // come out as \xE3 followed by A.
            out += hexByte(b);
            ++i;
        }
        // An escape counts as one character although it adds two or four to the output, so the
        // result can be longer than maxChars.
        ++chars;
    }
    return out;
}

std::string codePointName(std::uint32_t codePoint) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(codePoint));
    return buf;
}

}  // namespace story
