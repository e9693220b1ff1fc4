/*
 * Builds the DOT text for a list of day maps by appending to one string stream. Each day becomes a
 * cluster: its heading, then its nodes, then the edges between them. Nodes and edges are tied
 * together by names made from the day and the node's index, and answer edges also by the port
 * names in the choice tables. Labels are HTML-like, so story text goes through html() before it is
 * put in one.
 */
#include "app/commands/story_map_dot.h"

#include <sstream>

#include "story/checks/route_walker.h"

namespace story {
namespace {

constexpr const char* kFont = "Noto Sans CJK JP";
constexpr const char* kWrongColour = "#b22a2a";
constexpr const char* kRightColour = "#2b7a3b";
constexpr const char* kMergeColour = "#2f5fb3";
constexpr const char* kRetryColour = "#8a8a8a";
// Background changes listed on one row of a passage's box.
constexpr std::size_t kBackgroundsPerRow = 3;

// Text for an HTML-like label: the markup characters escaped, and anything a
// label cannot hold (control characters) written as a space.
std::string html(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // The cast matters where char is signed: the bytes of Japanese text in UTF-8 would
                // be negative there, count as below 0x20 and turn into spaces.
                out += static_cast<unsigned char>(c) < 0x20 ? ' ' : c;
        }
    }
    return out;
}

std::string lineRange(std::int32_t first, std::int32_t last) {
    if (first == last) return "line " + std::to_string(first);
    return "lines " + std::to_string(first) + "–" + std::to_string(last);
}

std::string joined(const std::vector<std::int32_t>& lines) {
    std::string out;
    for (std::int32_t l : lines) {
        if (!out.empty()) out += ", ";
        out += std::to_string(l);
    }
    return out;
}

// Writes one graph per object: the stream is never cleared, so a second write() would return the
// first graph followed by the second.
class DotWriter {
  public:
    std::string write(const std::vector<DayMap>& days) {
        out_ << "digraph lumitera_map {\n"
             << "  graph [rankdir=TB, nodesep=0.3, ranksep=0.3, fontname=\"" << kFont
             << "\", fontsize=14, newrank=true];\n"
             << "  node [fontname=\"" << kFont << "\", fontsize=10, shape=box, style=rounded, "
             << "margin=\"0.12,0.05\"];\n"
             << "  edge [fontname=\"" << kFont << "\", fontsize=9, arrowsize=0.7];\n";
        for (const DayMap& day : days) writeDay(day);
        out_ << "}\n";
        return out_.str();
    }

  private:
    // Node 5 of day 2 is "d2n5". Names are shared by the whole DOT graph, so without the day the
    // first nodes of two days would become one. Declarations and edges must both take their names
    // from here.
    std::string id(const DayMap& day, std::size_t node) const {
        return "d" + std::to_string(day.day) + "n" + std::to_string(node);
    }

    void writeDay(const DayMap& day) {
        // Graphviz draws a subgraph as a box only when its name begins with "cluster". The label
        // stands in angle brackets, not quotes, so that its <B> is read as markup.
        out_ << "  subgraph cluster_day" << day.day << " {\n"
             << "    graph [labelloc=t, labeljust=l, color=\"#bbbbbb\", label=<<B>Day " << day.day
             << "</B>  " << day.lines << " lines · " << day.count(MapNode::Kind::Choice)
             << " choices · "
             << day.count(MapNode::Kind::BadEnd) + day.count(MapNode::Kind::Clear)
             << " endings · never shown: "
             << (day.neverShown.empty() ? "none" : formatLineList(day.neverShown)) << ">];\n";
        // Nodes come before edges, so each is declared with its label and shape inside its own
        // day's box. The index is the number that MapEdge's `from` and `to` refer to.
        for (std::size_t i = 0; i < day.nodes.size(); ++i) writeNode(day, i);
        for (const MapEdge& edge : day.edges) writeEdge(day, edge);
        out_ << "  }\n";
    }

    void writeNode(const DayMap& day, std::size_t i) {
        const MapNode& n = day.nodes[i];
        out_ << "    " << id(day, i) << " [";
        switch (n.kind) {
            case MapNode::Kind::Passage:
                // The node at index 0 is the one marked as the start of the day.
                out_ << "label=<" << passageLabel(n, i == 0) << ">";
                break;
            case MapNode::Kind::Choice:
                // With shape=plain the table itself is the node's outline, so edges meet the cells
                // without a gap or a second frame.
                out_ << "shape=plain, label=<" << choiceLabel(n) << ">";
                break;
            case MapNode::Kind::BadEnd:
                // A negative retryAt means that there is no retry, and the label then leaves that
                // part out.
                out_ << "style=\"rounded,filled\", fillcolor=\"#f6d2d2\", color=\"" << kWrongColour
                     << "\", label=<<B>bad end · line " << n.last << "</B><BR/>「"
                     << html(n.title) << "」<BR/><FONT POINT-SIZE=\"9\">" << lineRange(n.first, n.last)
                     << (n.retryAt >= 0 ? " · retry at " + std::to_string(n.retryAt) : "")
                     << "</FONT>>";
                break;
            case MapNode::Kind::Clear:
                out_ << "style=\"rounded,filled,bold\", fillcolor=\"#cdebd2\", color=\""
                     << kRightColour << "\", label=<<B>clear · line " << n.last
                     << "</B><BR/>Day " << day.day << " cleared>";
                break;
        }
        out_ << "];\n";
    }

    static std::string passageLabel(const MapNode& n, bool start) {
        std::string s = "<B>" + lineRange(n.first, n.last) + "</B>";
        if (start) s += " (start)";
        s += "<BR/><FONT POINT-SIZE=\"9\" COLOR=\"#555555\">" + html(n.opening) + "</FONT>";
        // Each optional row brings its own line break in front, so a row that is left out leaves
        // no blank line.
        if (!n.checkpoints.empty()) s += "<BR/>checkpoint " + joined(n.checkpoints);
        if (!n.autoAdvance.empty()) s += "<BR/>turns by itself: " + joined(n.autoAdvance);
        for (std::size_t b = 0; b < n.backgrounds.size(); ++b) {
            // With five backgrounds, index 0 opens the row with the word "background", 1 and 2
            // follow after a dot, 3 starts a new row without the word, and 4 follows it.
            s += b % kBackgroundsPerRow == 0 ? (b == 0 ? "<BR/>background " : "<BR/>") : " · ";
            const MapBackground& bg = n.backgrounds[b];
            // A change with an empty object name is listed as "none", so that its line number does
            // not stand alone.
            s += std::to_string(bg.line) + " " + (bg.object.empty() ? "none" : html(bg.object));
        }
        return s;
    }

    static std::string answerCell(const MapNode& n, int answer) {
        // Answers are numbered 1 and 2 while the lists start at 0. The port name keeps the number,
        // "a1" or "a2", and writeEdge must use the same one.
        const std::int32_t target = n.targets[answer - 1];
        const bool wrong = n.wrong == answer;
        return std::string("<TD PORT=\"a") + std::to_string(answer) + "\" BGCOLOR=\"" +
               (wrong ? "#f6d2d2" : "#d8eedc") + "\">" + std::to_string(answer) + " → " +
               std::to_string(target) + "<BR/>" + html(n.answers[answer - 1]) + "</TD>";
    }

    static std::string choiceLabel(const MapNode& n) {
        std::string s =
            "<TABLE BORDER=\"1\" CELLBORDER=\"0\" CELLSPACING=\"0\" CELLPADDING=\"4\" "
            "COLOR=\"#8a6d00\" BGCOLOR=\"#fff4c4\">";
        s += "<TR><TD COLSPAN=\"2\"><B>choice " + html(n.marker) + " · line " +
             std::to_string(n.first) + "</B></TD></TR>";
        s += "<TR><TD COLSPAN=\"2\">" + html(n.question) + "</TD></TR>";
        // The two cells side by side fill the width that the rows above span with COLSPAN 2.
        s += "<TR>" + answerCell(n, 1) + answerCell(n, 2) +
             "</TR></TABLE>";
        return s;
    }

    void writeEdge(const DayMap& day, const MapEdge& e) {
        // Only the start of the statement; each case below completes it, and an answer first adds
        // its port.
        out_ << "    " << id(day, e.from);
        switch (e.kind) {
            case MapEdge::Kind::Next:
                out_ << " -> " << id(day, e.to) << ";\n";
                return;
            case MapEdge::Kind::Answer: {
                // Red or green is chosen by the same comparison as in answerCell, so an edge
                // matches the cell it leaves.
                const bool wrong = day.nodes[e.from].wrong == e.answer;
                // Answer 2 from node 3 to node 7 of day 1 gives "d1n3:a2:s -> d1n7"; the "s" makes
                // the edge leave from the bottom of the cell.
                out_ << ":a" << e.answer << ":s -> " << id(day, e.to) << " [color=\""
                     << (wrong ? kWrongColour : kRightColour) << "\", penwidth=1.4];\n";
                return;
            }
            case MapEdge::Kind::Merge:
                // The label gives the line that jumps and the first line of the node it lands on,
                // such as "merge 40 → 52".
                out_ << " -> " << id(day, e.to) << " [style=dashed, color=\"" << kMergeColour
                     << "\", fontcolor=\"" << kMergeColour << "\", label=\"merge " << e.line
                     << " → " << day.nodes[e.to].first << "\"];\n";
                return;
            case MapEdge::Kind::Retry:
                // constraint=false keeps this edge out of the ranking; a jump back to an earlier
                // passage would otherwise affect the top-to-bottom order.
                out_ << " -> " << id(day, e.to) << " [style=dotted, color=\"" << kRetryColour
                     << "\", arrowhead=empty, constraint=false];\n";
                return;
        }
    }

  private:
    // Collects the text of the whole graph across the write methods.
    std::ostringstream out_;
};

}  // namespace

std::string dayMapsToDot(const std::vector<DayMap>& days) {
    DotWriter writer;
    return writer.write(days);
}

}  // namespace story
