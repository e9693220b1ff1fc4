/*
 * Converts text between UTF-8 and UTF-16 through single code points. Both decoders share decodeOne
 * and append and differ only at a malformed byte: one gives up, the other writes U+FFFD and goes
 * on. The way back reads code points with codePointAt, which never returns a surrogate, so the
 * bytes written are valid UTF-8 for any input.
 */
#include "engine/utf.h"

namespace engine {
namespace {

// Decodes one code point at s[i]; advances i. Returns -1 on a malformed sequence
// (i then advances by one byte).
long decodeOne(std::string_view s, std::size_t& i) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    if (b0 < 0x80) {
        ++i;
        return b0;
    }
    int len;
    long cp;
    long min;
    // The lead byte gives the length and the top bits of the code point; min is the smallest value
    // that needs that length. C3 A9 starts with 0x03, and the loop below makes it (0x03 << 6) |
    // 0x29 = 0xE9.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        ++i;
        return -1;
    }
    // Checked before the loop, which would otherwise read past the end of a sequence cut short.
    if (i + static_cast<std::size_t>(len) > s.size()) {
        ++i;
        return -1;
    }
    for (int k = 1; k < len; ++k) {
        const auto b = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((b & 0xC0) != 0x80) {
            // Only the lead byte is passed over, so the byte that broke the sequence is decoded
            // afresh.
            ++i;
            return -1;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Catches what the bit patterns let through: C0 80 decodes to 0, below its min of 0x80, and ED
    // A0 80 to the surrogate 0xD800.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return -1;
    }
    i += static_cast<std::size_t>(len);
    return cp;
}

void append(std::u16string& out, long cp) {
    if (cp >= 0x10000) {
        // U+1F600 leaves 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten,
        // 0x200, give DE00.
        cp -= 0x10000;
        out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
        out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
        out.push_back(static_cast<char16_t>(cp));
    }
}

}  // namespace

std::optional<std::u16string> utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input: a code point takes no more 16-bit units than it had bytes.
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        long cp = decodeOne(utf8, i);
        if (cp < 0) return std::nullopt;
        append(out, cp);
    }
    return out;
}

std::u16string utf8ToUtf16Lossy(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        long cp = decodeOne(utf8, i);
        // One U+FFFD per failed decode, so a text cut off after E3 81 ends in two of them.
        append(out, cp < 0 ? 0xFFFD : cp);
    }
    return out;
}

char32_t codePointAt(std::u16string_view text, std::size_t i) {
    const char16_t c = text[i];
    if (isHighSurrogate(c) && i + 1 < text.size() && isLowSurrogate(text[i + 1]))
        return 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) +
               (static_cast<char32_t>(text[i + 1]) - 0xDC00);
    if (isHighSurrogate(c) || isLowSurrogate(c)) return 0xFFFD;
    return c;
}

std::string utf16ToUtf8(std::u16string_view s) {
    std::string out;
    // Three bytes is the most a single unit can need; a pair needs four for its two units.
    out.reserve(s.size() * 3);
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char32_t cp = codePointAt(s, i);
        if (cp > 0xFFFF) ++i;  // the pair's second half
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            // U+3042 becomes E3 81 82: 3 from the top four bits, then 1 and 2 from the two groups
            // of six.
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

}  // namespace engine
