#include "engine/line_break.h"

#include <array>
#include <cmath>
#include <cstdint>

#include "engine/utf.h"

namespace engine {
namespace {

enum : std::uint8_t {
    kNoStart = 1,      // never first on a line
    kNoEnd = 2,        // never last on a line
    kInseparable = 4,  // two alike never part (—— ……)
    kWord = 8,         // runs of these never part (Latin words, numbers)
};

struct CharClass {
    char16_t from, to;
    std::uint8_t classes;
};

// Every character class of the line breaker, in one place.
// clang-format off
constexpr std::array kClasses{
    // ASCII
    CharClass{u'!', u'!', kNoStart},
    CharClass{u'(', u'(', kNoEnd},
    CharClass{u')', u')', kNoStart},
    CharClass{u',', u',', kNoStart},
    CharClass{u'.', u'.', kNoStart},
    CharClass{u'0', u'9', kWord},
    CharClass{u':', u';', kNoStart},
    CharClass{u'?', u'?', kNoStart},
    CharClass{u'A', u'Z', kWord},
    CharClass{u'[', u'[', kNoEnd},
    CharClass{u']', u']', kNoStart},
    CharClass{u'a', u'z', kWord},
    CharClass{u'{', u'{', kNoEnd},
    CharClass{u'}', u'}', kNoStart},
    CharClass{u'\u00AB', u'\u00AB', kNoEnd},    // «
    CharClass{u'\u00BB', u'\u00BB', kNoStart},  // »
    // general punctuation
    CharClass{u'\u2010', u'\u2010', kNoStart},                 // ‐
    CharClass{u'\u2013', u'\u2013', kNoStart},                 // –
    CharClass{u'\u2014', u'\u2015', kInseparable},             // — ―
    CharClass{u'\u2018', u'\u2018', kNoEnd},                   // ‘
    CharClass{u'\u2019', u'\u2019', kNoStart},                 // ’
    CharClass{u'\u201C', u'\u201C', kNoEnd},                   // “
    CharClass{u'\u201D', u'\u201D', kNoStart},                 // ”
    CharClass{u'\u2025', u'\u2026', kNoStart | kInseparable},  // ‥ …
    CharClass{u'\u203C', u'\u203C', kNoStart},                 // ‼
    CharClass{u'\u2047', u'\u2049', kNoStart},                 // ⁇ ⁈ ⁉
    // CJK symbols and punctuation
    CharClass{u'\u3001', u'\u3002', kNoStart},  // 、。
    CharClass{u'\u3005', u'\u3005', kNoStart},  // 々
    CharClass{u'\u3008', u'\u3008', kNoEnd},    // 〈
    CharClass{u'\u3009', u'\u3009', kNoStart},  // 〉
    CharClass{u'\u300A', u'\u300A', kNoEnd},    // 《
    CharClass{u'\u300B', u'\u300B', kNoStart},  // 》
    CharClass{u'\u300C', u'\u300C', kNoEnd},    // 「
    CharClass{u'\u300D', u'\u300D', kNoStart},  // 」
    CharClass{u'\u300E', u'\u300E', kNoEnd},    // 『
    CharClass{u'\u300F', u'\u300F', kNoStart},  // 』
    CharClass{u'\u3010', u'\u3010', kNoEnd},    // 【
    CharClass{u'\u3011', u'\u3011', kNoStart},  // 】
    CharClass{u'\u3014', u'\u3014', kNoEnd},    // 〔
    CharClass{u'\u3015', u'\u3015', kNoStart},  // 〕
    CharClass{u'\u3016', u'\u3016', kNoEnd},    // 〖
    CharClass{u'\u3017', u'\u3017', kNoStart},  // 〗
    CharClass{u'\u3018', u'\u3018', kNoEnd},    // 〘
    CharClass{u'\u3019', u'\u3019', kNoStart},  // 〙
    CharClass{u'\u301C', u'\u301C', kNoStart},  // 〜
    CharClass{u'\u301D', u'\u301D', kNoEnd},    // 〝
    CharClass{u'\u301F', u'\u301F', kNoStart},  // 〟
    CharClass{u'\u303B', u'\u303B', kNoStart},  // 〻
    // small kana, sound marks, iteration marks, prolonged-sound mark
    CharClass{u'\u3041', u'\u3041', kNoStart},  // ぁ
    CharClass{u'\u3043', u'\u3043', kNoStart},  // ぃ
    CharClass{u'\u3045', u'\u3045', kNoStart},  // ぅ
    CharClass{u'\u3047', u'\u3047', kNoStart},  // ぇ
    CharClass{u'\u3049', u'\u3049', kNoStart},  // ぉ
    CharClass{u'\u3063', u'\u3063', kNoStart},  // っ
    CharClass{u'\u3083', u'\u3083', kNoStart},  // ゃ
    CharClass{u'\u3085', u'\u3085', kNoStart},  // ゅ
    CharClass{u'\u3087', u'\u3087', kNoStart},  // ょ
    CharClass{u'\u308E', u'\u308E', kNoStart},  // ゎ
    CharClass{u'\u3095', u'\u3096', kNoStart},  // ゕゖ
    CharClass{u'\u309B', u'\u309E', kNoStart},  // ゛゜ゝゞ
    CharClass{u'\u30A0', u'\u30A1', kNoStart},  // ゠ァ
    CharClass{u'\u30A3', u'\u30A3', kNoStart},  // ィ
    CharClass{u'\u30A5', u'\u30A5', kNoStart},  // ゥ
    CharClass{u'\u30A7', u'\u30A7', kNoStart},  // ェ
    CharClass{u'\u30A9', u'\u30A9', kNoStart},  // ォ
    CharClass{u'\u30C3', u'\u30C3', kNoStart},  // ッ
    CharClass{u'\u30E3', u'\u30E3', kNoStart},  // ャ
    CharClass{u'\u30E5', u'\u30E5', kNoStart},  // ュ
    CharClass{u'\u30E7', u'\u30E7', kNoStart},  // ョ
    CharClass{u'\u30EE', u'\u30EE', kNoStart},  // ヮ
    CharClass{u'\u30F5', u'\u30F6', kNoStart},  // ヵヶ
    CharClass{u'\u30FB', u'\u30FE', kNoStart},  // ・ーヽヾ
    CharClass{u'\u31F0', u'\u31FF', kNoStart},  // ㇰ..ㇿ
    // full-width and half-width forms
    CharClass{u'\uFF01', u'\uFF01', kNoStart},  // ！
    CharClass{u'\uFF08', u'\uFF08', kNoEnd},    // （
    CharClass{u'\uFF09', u'\uFF09', kNoStart},  // ）
    CharClass{u'\uFF0C', u'\uFF0C', kNoStart},  // ，
    CharClass{u'\uFF0E', u'\uFF0E', kNoStart},  // ．
    CharClass{u'\uFF1A', u'\uFF1B', kNoStart},  // ：；
    CharClass{u'\uFF1F', u'\uFF1F', kNoStart},  // ？
    CharClass{u'\uFF3B', u'\uFF3B', kNoEnd},    // ［
    CharClass{u'\uFF3D', u'\uFF3D', kNoStart},  // ］
    CharClass{u'\uFF5B', u'\uFF5B', kNoEnd},    // ｛
    CharClass{u'\uFF5D', u'\uFF5E', kNoStart},  // ｝～
    CharClass{u'\uFF5F', u'\uFF5F', kNoEnd},    // ｟
    CharClass{u'\uFF60', u'\uFF61', kNoStart},  // ｠｡
    CharClass{u'\uFF62', u'\uFF62', kNoEnd},    // ｢
    CharClass{u'\uFF63', u'\uFF65', kNoStart},  // ｣､･
    CharClass{u'\uFF67', u'\uFF70', kNoStart},  // ｧ..ｯｰ
};
// clang-format on

std::uint8_t classesOf(char16_t c) {
    for (const CharClass& k : kClasses)
        if (c >= k.from && c <= k.to) return k.classes;
    return 0;
}

float widthOf(std::u16string_view text, std::size_t begin, std::size_t end,
              const std::function<float(char16_t)>& advance) {
    float w = 0;
    for (std::size_t i = begin; i < end; ++i) w += advance(text[i]);
    return w;
}

bool isHiragana(char16_t c) {
    return c >= 0x3041 && c <= 0x309F;
}
bool isKanji(char16_t c) {
    return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || c == 0x3005 ||
           isHighSurrogate(c);
}

// How badly a break before text[i] reads, by the phrase rules (0 best).
float breakCost(std::u16string_view text, std::size_t i) {
    const char16_t prev = text[i - 1], cur = text[i];
    switch (prev) {
        case u'。': case u'．': case u'！': case u'？': case u'!': case u'?':
        case u'\u203C': case u'\u2047': case u'\u2048': case u'\u2049':
            return 0;
        case u'、': case u'，': case u',': case u' ': case u'\u3000':
            return 1;
        default:
            break;
    }
    if (std::u16string_view(u"」』）〕】〉》〙〗〟”’)]｝}").find(prev) != std::u16string_view::npos)
        return 1;  // after a closing bracket
    // A one-letter honorific prefix belongs to the word after it.
    const bool prefix = [&](std::size_t at) {
        return (text[at] == u'お' || text[at] == u'ご') && at + 1 < text.size() && isKanji(text[at + 1]);
    }(i - 1);
    if (isHiragana(prev) && !isHiragana(cur) && !prefix) return prev == u'の' ? 5.0f : 3.0f;
    if (isHiragana(prev) && (cur == u'お' || cur == u'ご') && i + 1 < text.size() && isKanji(text[i + 1]))
        return 3;
    return 20;
}

// One paragraph (no '\n') by the phrase rules, in `lineCount` lines; false
// when the allowed breaks cannot set it so.
bool breakPhrases(std::u16string_view text, std::size_t from, std::size_t to, float width,
                  std::size_t lineCount, const std::function<float(char16_t)>& advance,
                  std::vector<LineSpan>& out) {
    const std::size_t n = to - from;
    // Over text[from, from + k): pen[k] the width, letters[k] the letters
    // (a surrogate pair is one, a space none).
    std::vector<float> pen(n + 1, 0);
    std::vector<std::size_t> letters(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k) {
        const char16_t c = text[from + k];
        pen[k + 1] = pen[k] + advance(c);
        letters[k + 1] = letters[k] + (isLowSurrogate(c) || c == u' ' ? 0 : 1);
    }
    // A line from `s` to a break at `b`: spaces at the break are dropped.
    auto lineEnd = [&](std::size_t s, std::size_t b) {
        while (b > s + 1 && text[b - 1] == u' ') --b;
        return b;
    };
    auto nextStart = [&](std::size_t b) {
        while (b < to && text[b] == u' ') ++b;
        return b;
    };
    auto widthOfLine = [&](std::size_t s, std::size_t e) { return pen[e - from] - pen[s - from]; };
    auto fits = [&](std::size_t s, std::size_t e) { return widthOfLine(s, e) <= width + 1e-3f; };
    // Of two breaks alike, the one that gives lines nearer the same width.
    const float even = pen[n] / static_cast<float>(lineCount);
    auto lineCost = [&](std::size_t s, std::size_t e) {
        const float alone = letters[e - from] - letters[s - from] <= 2 ? 100.0f : 0.0f;
        return alone + 0.5f * std::abs(widthOfLine(s, e) - even) / width;
    };

    constexpr float kNone = 1e30f;
    // best[k][j]: the least cost of setting text[from, from + j) as k + 1
    // lines, the last of them ended by a break at from + j; previous[k][j]:
    // where the break before that line fell (for k > 0).
    std::vector<std::vector<float>> best(lineCount, std::vector<float>(n + 1, kNone));
    std::vector<std::vector<std::size_t>> previous(lineCount, std::vector<std::size_t>(n + 1, 0));
    for (std::size_t k = 0; k + 1 < lineCount; ++k) {
        for (std::size_t j = 1; j < n; ++j) {
            const std::size_t b = from + j;
            if (!breakAllowedBefore(text, b)) continue;
            // The line's start: the paragraph's, or after an earlier break,
            // nearest first, until the line no longer fits.
            for (std::size_t i = k == 0 ? 0 : j - 1; k == 0 ? i == 0 : i > 0; --i) {
                const std::size_t s = k == 0 ? from : nextStart(from + i);
                if (s >= b) continue;
                const std::size_t e = lineEnd(s, b);
                if (!fits(s, e)) break;
                if (k > 0 && best[k - 1][i] >= kNone) continue;
                const float c = (k > 0 ? best[k - 1][i] : 0) + lineCost(s, e) + breakCost(text, b);
                if (c < best[k][j]) {
                    best[k][j] = c;
                    previous[k][j] = i;
                }
                if (k == 0) break;
            }
        }
    }
    // The last line, from a break to the end.
    float bestTotal = kNone;
    std::size_t lastBreak = 0;
    for (std::size_t i = 1; i < n; ++i) {
        const float before = best[lineCount - 2][i];
        if (before >= kNone) continue;
        const std::size_t s = nextStart(from + i);
        if (s >= to || !fits(s, to)) continue;
        const float c = before + lineCost(s, to);
        if (c < bestTotal) {
            bestTotal = c;
            lastBreak = i;
        }
    }
    if (bestTotal >= kNone) return false;
    std::vector<std::size_t> breaks(lineCount - 1);
    for (std::size_t k = lineCount - 1, j = lastBreak; k-- > 0;) {
        breaks[k] = j;
        j = previous[k][j];
    }
    std::size_t s = from;
    for (std::size_t b : breaks) {
        const std::size_t e = lineEnd(s, from + b);
        out.push_back({s, e, pen[e - from] - pen[s - from]});
        s = nextStart(from + b);
    }
    out.push_back({s, to, pen[n] - pen[s - from]});
    return true;
}

}  // namespace

bool breakAllowedBefore(std::u16string_view text, std::size_t i) {
    if (i == 0 || i >= text.size()) return false;
    const char16_t prev = text[i - 1], cur = text[i];
    if (isLowSurrogate(cur)) return false;
    const std::uint8_t p = classesOf(prev), c = classesOf(cur);
    if (c & kNoStart) return false;
    if (p & kNoEnd) return false;
    if ((p & kInseparable) && prev == cur) return false;
    if ((p & kWord) && (c & kWord)) return false;
    return true;
}

std::vector<LineSpan> breakLines(std::u16string_view text, float width,
                                 const std::function<float(char16_t)>& advance,
                                 LineBreakRules rules) {
    if (rules == LineBreakRules::Phrases && width > 0) {
        // Each paragraph in as many lines as the Japanese rules need, the
        // breaks placed anew.
        std::vector<LineSpan> lines;
        std::size_t from = 0;
        while (true) {
            std::size_t to = text.find(u'\n', from);
            if (to == std::u16string_view::npos) to = text.size();
            auto greedy = breakLines(text.substr(from, to - from), width, advance, LineBreakRules::Japanese);
            for (LineSpan& l : greedy) {
                l.begin += from;
                l.end += from;
            }
            if (greedy.size() < 2 || !breakPhrases(text, from, to, width, greedy.size(), advance, lines))
                lines.insert(lines.end(), greedy.begin(), greedy.end());
            if (to == text.size()) break;
            from = to + 1;
        }
        return lines;
    }
    std::vector<LineSpan> lines;
    const std::size_t n = text.size();
    std::size_t start = 0;
    float pen = 0;
    std::size_t i = 0;
    while (i < n) {
        const char16_t c = text[i];
        if (c == u'\n') {
            lines.push_back({start, i, pen});
            start = ++i;
            pen = 0;
            continue;
        }
        const float a = advance(c);
        // Spaces may hang past the edge; they are dropped at the break.
        const bool overflows =
            width > 0 && i > start && pen + a > width && c != u' ' && !isLowSurrogate(c);
        if (!overflows) {
            pen += a;
            ++i;
            continue;
        }
        std::size_t b = i;
        if (rules != LineBreakRules::Plain) {
            while (b > start && !breakAllowedBefore(text, b)) --b;
            if (b == start) b = i;  // nothing allowed: break where it overflows
        }
        std::size_t end = b;
        while (end > start + 1 && text[end - 1] == u' ') --end;
        lines.push_back({start, end, widthOf(text, start, end, advance)});
        start = b;
        while (start < i && text[start] == u' ') ++start;
        pen = widthOf(text, start, i, advance);
    }
    lines.push_back({start, n, pen});
    return lines;
}

}  // namespace engine
