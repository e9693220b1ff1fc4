/*
 * Turns the tab-separated choice file into a ChoiceTexts. The text is split into lines, each line
 * into fields, and each row is checked by itself, apart from the map of marker texts that finds
 * repeats across rows. A faulty row is reported and dropped while reading goes on, so the result
 * may lack rows whenever something was reported.
 */
#include "story/readers/choice_texts_file.h"

#include <map>
#include <vector>

#include "engine/utf.h"
#include "story/readers/message_text.h"
#include "story/model/story_shape.h"
#include "story/readers/text_file.h"

namespace story {
namespace {

const char* const kFieldNames[] = {"the marker text", "the question", "the label of answer 1",
                                   "the label of answer 2"};

// Tabs are not merged: "7", two tabs and "a" give three fields, the middle one empty, and a tab at
// the end adds an empty last field. The fields are views into the line and must not outlive it.
std::vector<std::string_view> splitTabs(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t tab = line.find('\t', start);
        if (tab == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return fields;
        }
        fields.push_back(line.substr(start, tab - start));
        start = tab + 1;
    }
}

}  // namespace

// Nine digits at most keep the number at or below 999999999, which fits in 32 bits. "0" itself is
// refused, and so are full-width digits, whose bytes lie outside '0' to '9'.
bool isMarkerText(std::string_view text) {
    if (text.empty() || text.size() > 9 || text[0] == '0') return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

ChoiceTexts readChoiceTexts(const std::string& path, std::string_view bytes, Diagnostics& out) {
    const TextLines text = splitTextFile(
        path, bytes, [](std::size_t i) { return "row " + std::to_string(i + 1); }, out);

    std::vector<ChoiceRow> rows;
    std::map<std::string_view, int> rowOf;  // marker text -> its first row
    for (std::size_t i = 0; i < text.lines.size(); ++i) {
        const int line = static_cast<int>(i + 1);
        const std::string row = "row " + std::to_string(line);
        const auto fields = splitTabs(text.lines[i]);
        if (fields.size() != 4) {
            out.push_back({path, line,
                           row + " has " + std::to_string(fields.size()) +
                               (fields.size() == 1 ? " field" : " fields") +
                               "; it needs four, separated by single tabs: marker text, "
                               "question, answer 1, answer 2"});
            continue;
        }
        bool whole = true;
        for (std::size_t f = 0; f < 4; ++f) {
            if (fields[f].empty()) {
                out.push_back({path, line, row + ": " + kFieldNames[f] + " is empty"});
                whole = false;
            }
        }
        // An empty marker text was already reported by the loop above, so both branches here pass
        // over it.
        if (!fields[0].empty() && !isMarkerText(fields[0])) {
            out.push_back({path, line,
                           row + " begins with " + quoteText(fields[0]) +
                               "; a row begins with the number of the choice it belongs to "
                               "(its marker text: digits, no leading zero)"});
            whole = false;
        } else if (!fields[0].empty()) {
            // emplace leaves the first row's entry in place, so if rows 2 and 5 both begin with 7,
            // row 5 is reported and row 2 named as the holder. A row is entered even when another
            // of its fields is empty, so a later repeat is still noticed.
            auto [it, fresh] = rowOf.emplace(fields[0], line);
            if (!fresh) {
                out.push_back({path, line,
                               row + " is for the marker \"" + std::string(fields[0]) +
                                   "\" again; row " + std::to_string(it->second) +
                                   " is already its row"});
                whole = false;
            }
        }
        if (!whole) continue;
        rows.push_back({engine::utf8ToUtf16Lossy(fields[0]), engine::utf8ToUtf16Lossy(fields[1]),
                        engine::utf8ToUtf16Lossy(fields[2]), engine::utf8ToUtf16Lossy(fields[3]),
                        line});
    }
    return ChoiceTexts(std::move(rows));
}

}  // namespace story
