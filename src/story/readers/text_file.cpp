#include "story/readers/text_file.h"

#include "engine/utf.h"
#include "story/readers/fault_tally.h"
#include "story/readers/message_text.h"

namespace story {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

int lineNumber(std::size_t index) {
    return static_cast<int>(index + 1);
}

}  // namespace

TextLines splitTextFile(const std::string& path, std::string_view bytes,
                        const std::function<std::string(std::size_t)>& name, Diagnostics& out) {
    TextLines text;
    if (bytes.substr(0, kBom.size()) == kBom) {
        text.hasBom = true;
        bytes.remove_prefix(kBom.size());
        out.push_back(
            {path, 1, "the file begins with a byte-order mark; save it as UTF-8 without one"});
    }
    std::size_t start = 0;
    // A final line feed starts no further line: "a\nb\n" gives two lines, and "a\nb" gives the
    // same two but clears endsWithLineFeed. Empty input gives no lines and no fault.
    while (start < bytes.size()) {
        const std::size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            text.lines.emplace_back(bytes.substr(start));
            text.endsWithLineFeed = false;
            break;
        }
        text.lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    // The flag is cleared only after a line was added, so size() - 1 cannot wrap around here.
    if (!text.endsWithLineFeed) {
        out.push_back({path, lineNumber(text.lines.size() - 1),
                       "the last line has no line feed after it; every line must end with one"});
    }

    text.decoded.reserve(text.lines.size());
    FaultTally carriageReturns(path, "with a carriage return", out);
    FaultTally malformed(path, "that are not valid UTF-8", out);
    FaultTally outsideBmp(path, "with characters outside the Basic Multilingual Plane", out);
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        std::string& line = text.lines[i];
        // The first carriage return decides the message: as the last byte of the line it is a CRLF
        // line end, anywhere earlier it is one inside the text.
        if (const std::size_t cr = line.find('\r'); cr != std::string::npos) {
            carriageReturns.add(
                lineNumber(i),
                name(i) + (cr + 1 == line.size() ? " ends with a carriage return (CRLF line end); "
                                                   "lines must end with a line feed alone"
                                                 : " contains a carriage return"));
        }
        // The fault is reported once, here; the rest of the checks see the
        // line without it rather than failing again on every structural line.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        auto decoded = engine::utf8ToUtf16(line);
        if (!decoded) {
            malformed.add(lineNumber(i), name(i) + " is not valid UTF-8: " + quoteText(line));
            text.decoded.push_back(engine::utf8ToUtf16Lossy(line));
            continue;
        }
        // UTF-16 holds a character above U+FFFF as a surrogate pair, so a high surrogate is enough
        // to find it: U+1F600 becomes D83D DE00. The break means that only the first such
        // character of a line is reported.
        for (std::size_t k = 0; k < decoded->size(); ++k) {
            if (engine::isHighSurrogate((*decoded)[k])) {
                const std::uint32_t cp = engine::codePointAt(*decoded, k);
                outsideBmp.add(lineNumber(i), name(i) + " contains " + codePointName(cp) +
                                                  ", a character outside the Basic Multilingual "
                                                  "Plane");
                break;
            }
        }
        text.decoded.push_back(std::move(*decoded));
    }
    return text;
}

}  // namespace story
