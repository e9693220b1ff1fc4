/*
 * Turns each channel of a cue sheet into a list of line claims and looks for claims that collide.
 * Spans pass through checkSpans first, which reports backwards ranges and lets only forward ones
 * through, so oneALine can rely on first <= last. Object names are judged separately, by their
 * pattern and then against the layout, and a bad name does not stop its spans from being checked.
 * The shake and blood-sound lines are finally measured against the union of the blood ranges.
 * Claims hold pointers into the CueSheetFile, so its ranges must stay unchanged while the checker
 * runs.
 */
#include "story/checks/cue_sheet_check.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <vector>

#include "story/readers/fault_tally.h"
#include "story/readers/message_text.h"

namespace story {
namespace {

std::string num(std::int32_t n) {
    return std::to_string(n);
}

// "line 12" or "lines 12-15".
std::string linesText(std::int32_t first, std::int32_t last) {
    return first == last ? "line " + num(first) : "lines " + num(first) + "-" + num(last);
}

// `prefix` and then exactly two digits, as the numbered slots are named.
bool isSlot(std::string_view name, std::string_view prefix) {
    // The exact length comes first, which keeps both digit reads below in range; "Haikei1" and
    // "Haikei001" already fail here.
    if (name.size() != prefix.size() + 2 || name.substr(0, prefix.size()) != prefix) return false;
    // A byte of a multi-byte character can be negative as a plain char, and std::isdigit is
    // undefined for such values, hence the casts.
    return std::isdigit(static_cast<unsigned char>(name[prefix.size()])) &&
           std::isdigit(static_cast<unsigned char>(name[prefix.size() + 1]));
}

// `prefix` and two digits between 01 and `last`.
bool isSlotUpTo(std::string_view name, std::string_view prefix, int last) {
    if (!isSlot(name, prefix)) return false;
    // With the prefix "K", "K16" gives 1 * 10 + 6 = 16 and fits, while "K00" gives 0 and is
    // refused although isSlot accepts it.
    const int n = (name[prefix.size()] - '0') * 10 + (name[prefix.size() + 1] - '0');
    return n >= 1 && n <= last;
}

bool isBackground(std::string_view n) {
    return isSlot(n, "Haikei");
}
bool isOverlay(std::string_view n) {
    return n == "FadeStart" || n == "HaikeiFadeStart" || n == "HaikeiFadeEnd";
}
bool isSPicture(std::string_view n) {
    return isSlotUpTo(n, "S", 14);
}
bool isKPicture(std::string_view n) {
    return isSlotUpTo(n, "K", 16);
}
bool isSoundEffect(std::string_view n) {
    return isSlot(n, "SE");
}
bool isMusic(std::string_view n) {
    return isSlot(n, "BGM");
}

// A channel whose entries each switch on one object.
struct ObjectChannel {
    const std::vector<CueEntry>* entries;
    const char* one;      // "a background"
    const char* many;     // "backgrounds"
    const char* allowed;  // completes "the backgrounds are ..."
    bool (*fits)(std::string_view);
};

// A span of lines that someone lays claim to, for the one-a-line rule.
struct Claim {
    const LineRange* span;
    std::string owner;  // "Haikei02", "fade out"
    // Tells a repeat from a clash. For objects it is the entry's position in its channel, not its
    // name, so two entries for the same object count as two owners.
    std::size_t ownerId;
};

class CueChecker {
  public:
    CueChecker(const CueSheetFile& file, std::optional<std::int32_t> scriptLines,
               const LayoutNames* layout, Diagnostics& out)
        : file_(file),
          c_(file.cues),
          scriptLines_(scriptLines),
          layout_(layout),
          out_(out),
          outside_(file.path, "with cues past the end of the day's script", out) {}

    void run() {
        const ObjectChannel channels[] = {
            {&c_.background, "a background", "backgrounds",
             "named Haikei and two digits (Haikei01, Haikei02, ...)", isBackground},
            {&c_.overlay, "an overlay", "overlays", "FadeStart, HaikeiFadeStart and HaikeiFadeEnd",
             isOverlay},
            {&c_.sPictures, "an S picture", "S pictures", "S01 to S14", isSPicture},
            {&c_.kPictures, "a K picture", "K pictures", "K01 to K16", isKPicture},
            {&c_.soundEffects, "a sound effect", "sound effects",
             "named SE and two digits (SE01, SE02, ...)", isSoundEffect},
        };
        for (const ObjectChannel& channel : channels) {
            checkNames(channel);
            // Pooled over all entries of one channel, so overlaps between entries are found as
            // well as those within one. Channels stay apart: a background and an overlay may share
            // a line.
            std::vector<Claim> claims;
            for (std::size_t e = 0; e < channel.entries->size(); ++e) {
                const CueEntry& entry = (*channel.entries)[e];
                for (const LineRange* s : checkSpans(entry.lines, entry.object)) {
                    // The vector from checkSpans is a temporary, but its pointers lead into the
                    // sheet's own ranges and outlast it.
                    claims.push_back({s, entry.object, e});
                }
            }
            oneALine(claims, channel.many);
        }
        checkMusic();

        const std::pair<const LineRanges*, const char*> lists[] = {
            {&c_.sFadeIn, "KFadeS.FadeIn"},
            {&c_.sFadeStart, "KFadeS.FadeStart"},
            {&c_.kFadeIn, "KFadeK.FadeIn"},
            {&c_.kFadeStart, "KFadeK.FadeStart"},
            {&c_.bloodRanges, "blood ranges"},
            {&c_.shakeLines, "shake lines"},
            {&c_.bloodSoundLines, "blood-sound lines"},
        };
        for (const auto& [spans, name] : lists) {
            std::vector<Claim> claims;
            // All spans of a list share the id 0, so an overlap is reported as a repeat. Different
            // lists are not compared with each other: a line may both shake and have the blood
            // sound.
            for (const LineRange* s : checkSpans(*spans, name)) claims.push_back({s, name, 0});
            oneALine(claims, nullptr);
        }
        // The loop above has already reported backwards spans in both lists and in the blood
        // ranges, so insideBlood can pass over them silently.
        insideBlood(c_.shakeLines, "a shake line", "shake lines");
        insideBlood(c_.bloodSoundLines, "a blood-sound line", "blood-sound lines");
    }

  private:
    void fault(int line, std::string message) {
        out_.push_back({file_.path, line, std::move(message)});
    }

    // Reports the backwards ranges and the lines past the script; returns
    // the spans that every other check may read.
    std::vector<const LineRange*> checkSpans(const LineRanges& spans, const std::string& owner) {
        // Keeps the order of the sheet, which reportPastTheScript needs for grouping spans by file
        // line.
        std::vector<const LineRange*> sound;
        for (const LineRange& s : spans) {
            if (!s.wellFormed()) {
                fault(s.fileLine, "the range [" + num(s.first) + ", " + num(s.last) + "] of " +
                                      owner + " runs backwards: its first line must not come " +
                                      "after its last");
                continue;
            }
            sound.push_back(&s);
        }
        // Spans past the script are reported but stay in the result, so they still take part in
        // the overlap checks.
        if (scriptLines_) reportPastTheScript(sound, owner);
        return sound;
    }

    // One message per file line, naming every span on it that runs past the
    // script, so that a script cut short is told in a few lines.
    void reportPastTheScript(const std::vector<const LineRange*>& spans, const std::string& owner) {
        const std::int32_t lines = *scriptLines_;
        std::size_t i = 0;
        while (i < spans.size()) {
            if (spans[i]->last < lines) {
                ++i;
                continue;
            }
            const int fileLine = spans[i]->fileLine;
            std::vector<std::string> parts;  // "470", "107-125"
            bool single = true;
            // Takes the run of neighbouring spans on the same file line, stepping over those that
            // fit. It consumes at least the span that started it, so the outer loop moves forward.
            for (; i < spans.size() && spans[i]->fileLine == fileLine; ++i) {
                const LineRange& s = *spans[i];
                if (s.last < lines) continue;
                // The whole span is named, not just the part outside: with 100 lines, the span 98
                // to 101 becomes "98-101".
                parts.push_back(s.first == s.last ? num(s.first)
                                                  : num(s.first) + "-" + num(s.last));
                single = single && s.first == s.last;
            }
            single = single && parts.size() == 1;
            std::string what = single ? "line " : "lines ";
            for (std::size_t k = 0; k < parts.size(); ++k) {
                what += (k == 0 ? "" : k + 1 == parts.size() ? " and " : ", ") + parts[k];
            }
            outside_.add(fileLine, what + " (" + owner + ") " + (single ? "lies" : "run") +
                                       " past the end of the day's script, whose last line is " +
                                       num(lines - 1));
        }
    }

    void checkNames(const ObjectChannel& channel) {
        for (const CueEntry& entry : *channel.entries) {
            // An entry gets at most one message here: a name of the wrong pattern is not looked up
            // in the layout too. Without a layout, or without its names, only the pattern is
            // tested.
            if (!channel.fits(entry.object)) {
                fault(entry.fileLine, quoteText(entry.object) + " is not " + channel.one +
                                          "; the " + channel.many + " are " + channel.allowed);
            } else if (layout_ && layout_->names && !layout_->has(entry.object)) {
                fault(entry.fileLine, quoteText(entry.object) + " is not an object of the page " +
                                          "layout " + layout_->path);
            }
        }
    }

    void checkMusic() {
        const ObjectChannel starts{&c_.musicStarts, "a music object", "music objects",
                                   "named BGM and two digits (BGM01, BGM02, ...)", isMusic};
        checkNames(starts);
        std::vector<Claim> claims;
        for (std::size_t e = 0; e < c_.musicStarts.size(); ++e) {
            const CueEntry& entry = c_.musicStarts[e];
            for (const LineRange* s : checkSpans(entry.lines, "start " + entry.object)) {
                claims.push_back({s, "start " + entry.object, e});
            }
        }
        // Starts use the ids 0 to size - 1, so fades and ends take the next two. With three
        // starts, fades are 3 and ends are 4: two fades on a line are a repeat, a fade and an end
        // there are a clash.
        const std::size_t fadeId = c_.musicStarts.size();
        for (const LineRange* s : checkSpans(c_.musicFades, "fade out")) {
            claims.push_back({s, "fade out", fadeId});
        }
        for (const LineRange* s : checkSpans(c_.musicEnds, "end")) {
            claims.push_back({s, "end", fadeId + 1});
        }
        oneALine(claims, "music actions");
    }

    // No two claims share a line. A line claimed twice by one owner is a
    // repeat; by two owners, a clash of two `many` (null where only repeats
    // can be).
    void oneALine(std::vector<Claim>& claims, const char* many) {
        // Once sorted, no claim starts before an earlier one in the vector, so comparing with the
        // furthest-reaching claim alone shows whether a claim overlaps something before it.
        std::sort(claims.begin(), claims.end(), [](const Claim& a, const Claim& b) {
            if (a.span->first != b.span->first) return a.span->first < b.span->first;
            return a.span->last < b.span->last;
        });
        const Claim* reach = nullptr;  // the claim seen so far that reaches furthest
        for (const Claim& c : claims) {
            if (reach && c.span->first <= reach->span->last) {
                // Because of the sort, the shared stretch begins at the first line of `c`. Claims
                // on 10-15 and 12-20 share 12-15.
                const std::int32_t last = std::min(c.span->last, reach->span->last);
                // The message goes to the claim that stands lower in the file, whatever the order
                // of the script lines. On the same file line, `c` counts as the later one.
                const bool cFirst = c.span->fileLine < reach->span->fileLine;
                const Claim& earlier = cFirst ? c : *reach;
                const Claim& later = cFirst ? *reach : c;
                const std::string where = linesText(c.span->first, last);
                const bool single = c.span->first == last;
                if (c.ownerId == reach->ownerId || !many) {
                    fault(later.span->fileLine, where + (single ? " is" : " are") +
                                                    " listed twice (" + later.owner + ")");
                } else {
                    fault(later.span->fileLine, where + (single ? " has two " : " have two ") +
                                                    many + ", " + earlier.owner + " and " +
                                                    later.owner + "; a line takes at most one");
                }
            }
            if (!reach || c.span->last > reach->span->last) reach = &c;
        }
    }

    // Every line of `spans` lies in a blood range.
    void insideBlood(const LineRanges& spans, const char* one, const char* many) {
        // Read straight from the sheet, since another call to checkSpans would report the
        // backwards ranges a second time.
        std::vector<std::pair<std::int32_t, std::int32_t>> covered;
        for (const LineRange& r : c_.bloodRanges) {
            if (r.wellFormed()) covered.emplace_back(r.first, r.last);
        }
        std::sort(covered.begin(), covered.end());
        for (const LineRange& s : spans) {
            if (!s.wellFormed()) continue;
            // Walk the span and report each stretch that no range covers.
            std::int32_t from = s.first;
            // `from` is the first line not yet accounted for. For the span 10-20 and the ranges
            // 8-12 and 15-17 it goes from 10 to 13, 13-14 is reported, it moves to 18, and 18-20
            // is reported after the loop. The ranges must be sorted for this to work.
            for (const auto& [first, last] : covered) {
                if (from > s.last) break;
                // A range that ends before the span, or is nested in one already passed, covers
                // nothing new.
                if (last < from) continue;
                // The next range may start beyond the span, so the gap is cut at the span's last
                // line.
                if (first > from) outsideBlood(s, from, std::min(first - 1, s.last), one, many);
                from = std::max(from, last + 1);
            }
            if (from <= s.last) outsideBlood(s, from, s.last, one, many);
        }
    }

    void outsideBlood(const LineRange& s, std::int32_t first, std::int32_t last, const char* one,
                      const char* many) {
        fault(s.fileLine,
              first == last
                  ? "line " + num(first) + " is " + one + " outside every blood range"
                  : linesText(first, last) + " are " + many + " outside every blood range");
    }

    // The references and the layout pointer belong to the caller. The checker is built and run in
    // one statement, so it does not outlive them.
    const CueSheetFile& file_;
    const DayCues& c_;
    std::optional<std::int32_t> scriptLines_;
    const LayoutNames* layout_;
    Diagnostics& out_;
    FaultTally outside_;
};

}  // namespace

void checkCueSheet(const CueSheetFile& file, std::optional<std::int32_t> scriptLines,
                   const LayoutNames* layout, Diagnostics& out) {
    // A sheet that was not read yields no diagnostics from this function.
    if (!file.read) return;
    CueChecker(file, scriptLines, layout, out).run();
}

}  // namespace story
