// The writer's map: its model on a small hand-made day and on the committed
// days, the DOT it writes, and `lumitera map` as a writer runs it.

#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <sys/wait.h>

#include <cstdio>
#include <set>
#include <string>

#include "engine/utf.h"
#include "story/model/choice_texts.h"
#include "story/model/cue_sheet.h"
#include "app/commands/graphviz_dot.h"
#include "story/checks/route_walker.h"
#include "story/checks/script_check.h"
#include "story/checks/story_map.h"
#include "app/commands/story_map_dot.h"
#include "story_test_support.h"

namespace story {
namespace {

using Kind = MapNode::Kind;

// One word per node: P3-4 a passage, C2 a choice, B5-6 a bad end, K21 the clear.
std::string nameOf(const MapNode& n) {
    // The range counts both ends, as first and last are both lines of the node. A choice is named
    // by its first line and the clear by its last, so a clear node's first line does not show in
    // its name.
    const std::string range = std::to_string(n.first) + "-" + std::to_string(n.last);
    switch (n.kind) {
        case Kind::Passage: return "P" + range;
        case Kind::Choice: return "C" + std::to_string(n.first);
        case Kind::BadEnd: return "B" + range;
        case Kind::Clear: return "K" + std::to_string(n.last);
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators will point
    // here when a kind is added. This return covers a value outside the four.
    return "?";
}

std::set<std::string> edgesOf(const DayMap& map) {
    std::set<std::string> out;
    for (const MapEdge& e : map.edges) {
        std::string how;
        switch (e.kind) {
            case MapEdge::Kind::Next: how = " -> "; break;
            case MapEdge::Kind::Answer: how = " " + std::to_string(e.answer) + "-> "; break;
            case MapEdge::Kind::Merge: how = " merge" + std::to_string(e.line) + "-> "; break;
            case MapEdge::Kind::Retry: how = " retry-> "; break;
        }
        // The ends of an edge are indexes into map.nodes, so the nodes must keep their order once
        // edges exist.
        out.insert(nameOf(map.nodes[e.from]) + how + nameOf(map.nodes[e.to]));
    }
    return out;
}

// Returns a pointer into the map's own nodes, valid while that map lives and its nodes are not
// moved, or null when no node has the name. Call it on a named map, as a temporary one would leave
// the pointer dangling.
const MapNode* nodeNamed(const DayMap& map, const std::string& name) {
    for (const MapNode& n : map.nodes) {
        if (nameOf(n) == name) return &n;
    }
    return nullptr;
}

// A day of two choices, laid out as the real days are: the first choice's
// bad end after answer 1, the second's after answer 2 with a merge line that
// jumps over it to a checkpoint, then the clear line and a trailing empty line.
struct SmallDay {
    std::vector<std::u16string> lines;
    DayBranches table;
    ChoiceTexts choices;
    CueSheet cues;

    // The second question can be replaced, given in UTF-8, so that a test can send awkward
    // characters through to the graph.
    explicit SmallDay(std::string question2 = "霧の中へ進む？") {
        const char* text[] = {
            "港の朝。", "船が見える。", "1", "走る。", "崖だ。", "BADEND「崖」", "BADEND「崖」",
            "歩く。", "灯台。", "風が鳴る。", "風が鳴る。", "2", "戻る。", "道がある。", "",
            "進む。", "霧が濃い。", "BADEND「霧」", "BADEND「霧」", "家に着いた。", "おわり。",
            "おわり。", ""};
        for (const char* t : text) lines.push_back(engine::utf8ToUtf16Lossy(t));
        table.day = 1;
        table.lines = static_cast<std::int32_t>(lines.size());
        table.clearLine = 21;
        table.markers = {{2, u"1", 3, 7, 1, 5, 6}, {11, u"2", 12, 15, 2, 17, 18}};
        table.runEnds = {6, 18, 21};
        // Pairs the second line of a bad end with the choice it returns to, 6 with 2 and 18 with
        // 11. The expected retry edges and retryAt values match these pairs.
        table.retryRewinds = {{6, 2}, {18, 11}};
        table.autoAdvance = {10};
        table.checkpoints = {8, 19};
        table.mergeJumps = {{14, 19}};
        table.neverShown = {22};
        choices = ChoiceTexts({{u"1", u"走るか？", u"走る", u"歩く"},
                               {u"2", engine::utf8ToUtf16Lossy(question2), u"戻る", u"進む"}});
        DayCues day;
        day.background = {{"Haikei01", 1, {{0, 2, 1, {}}, {8, 10, 1, {}}}},
                          {"Haikei02", 2, {{3, 6, 2, {}}}},
                          {"Haikei03", 3, {{19, 21, 3, {}}}}};
        cues = CueSheet(day, table.lines);
    }

    // Tests call this on a temporary SmallDay and keep the result, so a DayMap must own its texts
    // and not point back into the lines, table, choices or cues.
    DayMap map() const { return buildDayMap(1, lines, table, choices, &cues); }
};

TEST(StoryMapTest, SmallDayHasTheShapeOfItsBranches) {
    const DayMap map = SmallDay().map();
    EXPECT_EQ(nameOf(map.nodes.at(0)), "P0-1");
    EXPECT_EQ(edgesOf(map), (std::set<std::string>{
                                "P0-1 -> C2",
                                "C2 1-> P3-4",
                                "P3-4 -> B5-6",
                                "C2 2-> P7-10",
                                "P7-10 -> C11",
                                "C11 1-> P12-13",
                                "P12-13 merge14-> P19-20",
                                "P19-20 -> K21",
                                "C11 2-> P15-16",
                                "P15-16 -> B17-18",
                                "B5-6 retry-> C2",
                                "B17-18 retry-> C11",
                            }));
    // The edge comparison cannot see a node that no edge touches. The count closes that gap: the
    // edges above name eleven different nodes.
    EXPECT_EQ(map.nodes.size(), 11u);
    EXPECT_EQ(map.neverShown, std::vector<std::int32_t>{22});
}

TEST(StoryMapTest, SmallDayNodesCarryWhatTheWriterNeeds) {
    const DayMap map = SmallDay().map();
    const MapNode* first = nodeNamed(map, "C2");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->marker, "1");
    EXPECT_EQ(first->question, "走るか？");
    EXPECT_EQ(first->answers[0], "走る");
    EXPECT_EQ(first->answers[1], "歩く");
    // Answer 1 starts on the line after the marker, 2 + 1 = 3, while answer 2 starts where the
    // table says, at 7.
    EXPECT_EQ(first->targets[0], 3);
    EXPECT_EQ(first->targets[1], 7);
    EXPECT_EQ(first->wrong, 1);

    const MapNode* fog = nodeNamed(map, "B17-18");
    ASSERT_NE(fog, nullptr);
    // The title is the text between the brackets, so BADEND「霧」 gives 霧.
    EXPECT_EQ(fog->title, "霧");
    EXPECT_EQ(fog->retryAt, 11);

    // This passage is looked at closely because it holds a checkpoint, an auto-advance line and a
    // change of background, all within four lines.
    const MapNode* walk = nodeNamed(map, "P7-10");
    ASSERT_NE(walk, nullptr);
    EXPECT_EQ(walk->opening, "歩く。");
    EXPECT_EQ(walk->checkpoints, std::vector<std::int32_t>{8});
    EXPECT_EQ(walk->autoAdvance, std::vector<std::int32_t>{10});
    // Line 7 has no background; from 8 the first one is back.
    EXPECT_EQ(walk->backgrounds,
              (std::vector<MapBackground>{{7, ""}, {8, "Haikei01"}}));
    EXPECT_EQ(nodeNamed(map, "P19-20")->backgrounds,
              (std::vector<MapBackground>{{19, "Haikei03"}}));
    EXPECT_EQ(nodeNamed(map, "P19-20")->checkpoints, std::vector<std::int32_t>{19});
}

TEST(StoryMapTest, AnAnswerThatLandsOnTheBadEndLeadsStraightToIt) {
    SmallDay day;
    day.table.markers[1].answer2 = 17;  // the route of answer 2 is the bad end alone
    // A null cue sheet is accepted and leaves the nodes without background entries, which the loop
    // at the end checks.
    const DayMap map = buildDayMap(1, day.lines, day.table, day.choices, nullptr);
    const std::set<std::string> edges = edgesOf(map);
    EXPECT_TRUE(edges.count("C11 2-> B17-18")) << ::testing::PrintToString(edges);
    EXPECT_EQ(nodeNamed(map, "P15-16"), nullptr);
    EXPECT_EQ(map.neverShown, (std::vector<std::int32_t>{15, 16, 22}));
    for (const MapNode& n : map.nodes) EXPECT_TRUE(n.backgrounds.empty()) << nameOf(n);
}

// What dot makes of a graph, or why it could not.
DotRun laidOut(const std::string& graph) {
    const auto program = findDotProgram();
    if (!program) {
        DotRun none;
        // Without the program the caller gets a result that carries just this error, which the
        // tests print when started is false. A missing dot therefore fails these tests and does
        // not skip them.
        none.error = "dot is not on PATH (the set-up script installs graphviz)";
        return none;
    }
    return runDot(*program, "svg", graph);
}

TEST(StoryMapDotTest, MarkupInTheTextsIsEscaped) {
    // The question holds the characters that have a meaning in markup: ampersand, angle brackets
    // and double quotes.
    const SmallDay day("A & B <C> \"D\"?");
    const std::string graph = dayMapsToDot({day.map()});
    const DotRun run = laidOut(graph);
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_EQ(run.status, 0) << run.messages;
    EXPECT_EQ(run.messages, "");
    // SVG is XML as well, so a question that came through whole stands there in escaped form. Had
    // <C> been read as a tag, this text would be missing.
    EXPECT_NE(run.output.find("A &amp; B &lt;C&gt; &quot;D&quot;?"), std::string::npos);
}

// An edge without a target is a syntax error. The program does start, so started is true and the
// fault shows in status and messages, which keeps it apart from a dot that could not be run.
TEST(StoryMapDotTest, DotReportsAFaultyGraph) {
    const DotRun run = laidOut("digraph { a -> ; }");
    ASSERT_TRUE(run.started) << run.error;
    EXPECT_NE(run.status, 0);
    EXPECT_NE(run.messages.find("syntax error"), std::string::npos) << run.messages;
}

// The committed days: the map holds every choice and ending the branch table
// names, and every line a reader can reach, each in exactly one place.
class CommittedMapTest : public ::testing::TestWithParam<int> {};

TEST_P(CommittedMapTest, HoldsEveryTurnOfTheDay) {
    const int d = GetParam();
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const DayBranches& table = *story->branches().day(d);
    const DayMap map = buildDayMap(*story, d);

    EXPECT_EQ(map.count(Kind::Choice), 10u);
    EXPECT_EQ(map.count(Kind::BadEnd), 10u);
    EXPECT_EQ(map.count(Kind::Clear), 1u);
    EXPECT_EQ(map.neverShown, table.neverShown);

    const std::set<std::string> edges = edgesOf(map);
    for (const Marker& m : table.markers) {
        const std::string c = "C" + std::to_string(m.line);
        const MapNode* choice = nodeNamed(map, c);
        ASSERT_NE(choice, nullptr) << c;
        // The map holds UTF-8 and the story UTF-16, so the story's text is converted before the
        // comparison.
        EXPECT_EQ(choice->question,
                  engine::utf16ToUtf8(story->choices().find(m.text)->question));
        EXPECT_EQ(choice->wrong, m.wrong);
        // The wrong answer's route ends in this marker's bad end, with no
        // choice on the way.
        std::size_t at = 0;
        while (nameOf(map.nodes[at]) != c) ++at;
        // Edges refer to nodes by index, so the choice's position is needed here and not its
        // pointer. The search for it has no bound of its own and relies on the ASSERT_NE above
        // having shown that the node exists.
        for (const MapEdge& e : map.edges) {
            if (e.from != at || e.kind != MapEdge::Kind::Answer) continue;
            EXPECT_EQ(map.nodes[e.to].first, e.answer == 1 ? m.line + 1 : m.answer2) << c;
            if (e.answer != m.wrong) continue;
            std::size_t n = e.to;
            // Walks along the first edge out of each passage and stops at the first node of
            // another kind. A choice on the way would stop the walk too early, and the name check
            // below would then fail.
            while (map.nodes[n].kind == Kind::Passage) {
                const auto next = std::find_if(map.edges.begin(), map.edges.end(),
                                               [&](const MapEdge& x) { return x.from == n; });
                // Must stay an ASSERT, as the next line dereferences the iterator.
                ASSERT_NE(next, map.edges.end());
                n = next->to;
            }
            EXPECT_EQ(nameOf(map.nodes[n]), "B" + std::to_string(m.badEndFirst) + "-" +
                                                std::to_string(m.badEndSecond))
                << c;
            EXPECT_EQ(map.nodes[n].retryAt, m.line);
            EXPECT_EQ(map.nodes[n].title,
                      badEndTitle(engine::utf16ToUtf8(story->line(d, m.badEndSecond))).value());
        }
    }
    // A jump counts as found when a merge edge leaves its line and the node it enters begins
    // exactly at the target, so a target in the middle of a passage fails.
    for (const MergeJump& j : table.mergeJumps) {
        bool found = false;
        for (const MapEdge& e : map.edges) {
            found |= e.kind == MapEdge::Kind::Merge && e.line == j.line &&
                     map.nodes[e.to].first == j.target;
        }
        EXPECT_TRUE(found) << "merge " << j.line << " -> " << j.target;
    }
    EXPECT_EQ(nameOf(*std::find_if(map.nodes.begin(), map.nodes.end(),
                                   [](const MapNode& n) { return n.kind == Kind::Clear; })),
              "K" + std::to_string(table.clearLine));

    // Each line the walker reaches is in one node, or is a merge line.
    RouteWalker walker(story->day(d), table);
    const DayRoutes routes = walker.walkAll();
    // Counts how many nodes hold each line, so a line missing from the map shows as 0 and one
    // drawn twice as 2.
    std::vector<int> placed(story->day(d).size(), 0);
    std::vector<std::int32_t> checkpoints, autoAdvance;
    for (const MapNode& n : map.nodes) {
        for (std::int32_t i = n.first; i <= n.last; ++i) ++placed[static_cast<std::size_t>(i)];
        checkpoints.insert(checkpoints.end(), n.checkpoints.begin(), n.checkpoints.end());
        autoAdvance.insert(autoAdvance.end(), n.autoAdvance.begin(), n.autoAdvance.end());
    }
    for (std::size_t i = 0; i < placed.size(); ++i) {
        const bool merge = table.mergeTarget(static_cast<std::int32_t>(i)).has_value();
        // Expects 1 for a line that is reached and is no merge line, otherwise 0, because a merge
        // line lives on its edge.
        EXPECT_EQ(placed[i], routes.reached[i] && !merge ? 1 : 0) << "line " << i;
    }
    // The lists were gathered in node order, which need not be line order. The table's lists are
    // compared unsorted, so they must be ascending.
    std::sort(checkpoints.begin(), checkpoints.end());
    std::sort(autoAdvance.begin(), autoAdvance.end());
    EXPECT_EQ(checkpoints, table.checkpoints);
    EXPECT_EQ(autoAdvance, table.autoAdvance);
}

INSTANTIATE_TEST_SUITE_P(Days, CommittedMapTest, ::testing::Values(1, 2, 3, 4),
                         [](const auto& p) { return "Day" + std::to_string(p.param); });

TEST(CommittedMapTest, BackgroundChangesComeFromTheCueSheet) {
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const DayMap map = buildDayMap(*story, 1);
    // Day 1: the harbour until the first choice, no picture from 8, the
    // second background from 14 to the bad end.
    EXPECT_EQ(nodeNamed(map, "P0-6")->backgrounds, (std::vector<MapBackground>{{0, "Haikei01"}}));
    EXPECT_EQ(nodeNamed(map, "P8-23")->backgrounds,
              (std::vector<MapBackground>{{8, ""}, {14, "Haikei10"}}));
}

// The command as a writer runs it.

struct BinaryRun {
    // The exit code, or -1 when the shell could not be started or did not exit normally.
    int status;
    std::string output;  // stdout and stderr together
};

BinaryRun run(const std::string& command) {
    BinaryRun r{-1, {}};
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return r;
    char buffer[4096];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) r.output.append(buffer, n);
    // Comes after the output was read to its end. Closing the pipe earlier would cut the output
    // short and could stop the command with SIGPIPE.
    const int raw = ::pclose(pipe);
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return r;
}

// Single quotes keep spaces and other shell characters in a path literal. The path must not
// contain a single quote itself.
std::string quoted(const std::filesystem::path& p) {
    return "'" + p.string() + "'";
}

// The env text stands before the command as a shell assignment, so it holds for this one run.
// LUMITERA_BINARY needs to be a path with a slash, or a replaced PATH would hide the program.
BinaryRun lumitera(const std::string& args, const std::string& env = "") {
    return run(env + (env.empty() ? "" : " ") + quoted(LUMITERA_BINARY) + " " + args);
}

// The text of every <text> element of an SVG, or why it is no XML.
struct SvgTexts {
    bool parsed = false;
    std::string root;
    std::vector<std::string> texts;
};

// Goes through siblings in the loop and children by recursion, which gives the texts in document
// order.
void collectTexts(xmlNode* node, std::vector<std::string>& out) {
    for (xmlNode* n = node; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && xmlStrcmp(n->name, BAD_CAST "text") == 0) {
            // xmlNodeGetContent returns a new buffer with the text of the element and its
            // descendants. The caller owns it, so it is copied into the vector and then freed with
            // xmlFree.
            xmlChar* content = xmlNodeGetContent(n);
            out.emplace_back(reinterpret_cast<const char*>(content));
            xmlFree(content);
        }
        collectTexts(n->children, out);
    }
}

SvgTexts readSvg(const std::filesystem::path& file) {
    SvgTexts svg;
    // XML_PARSE_NONET keeps libxml2 from using the network for a DTD the document may name.
    xmlDoc* doc = xmlReadFile(file.c_str(), nullptr, XML_PARSE_NONET | XML_PARSE_NOWARNING);
    if (!doc) return svg;
    svg.parsed = true;
    xmlNode* root = xmlDocGetRootElement(doc);
    svg.root = reinterpret_cast<const char*>(root->name);
    collectTexts(root, svg.texts);
    // Frees the whole tree, so root and its name are gone after this; the result holds copies.
    xmlFreeDoc(doc);
    return svg;
}

bool holds(const std::vector<std::string>& texts, const std::string& wanted) {
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

TEST(MapCommandTest, DayOneSvgNamesEveryChoiceAndEnding) {
    testing::TempDir dir;
    const auto svgFile = dir.path() / "day1.svg";
    const BinaryRun r = lumitera("map --day 1 --svg " + quoted(svgFile));
    ASSERT_EQ(r.status, 0) << r.output;
    // The eleven endings are the ten bad ends and the clear.
    EXPECT_NE(r.output.find("day 1: 10 choices, 11 endings"), std::string::npos) << r.output;

    const SvgTexts svg = readSvg(svgFile);
    ASSERT_TRUE(svg.parsed);
    EXPECT_EQ(svg.root, "svg");
    const Story* story = testing::committedStory();
    ASSERT_NE(story, nullptr);
    const DayBranches& table = *story->branches().day(1);
    for (const Marker& m : table.markers) {
        const std::string marker = engine::utf16ToUtf8(m.text);
        EXPECT_TRUE(holds(svg.texts, "choice " + marker + " · line " + std::to_string(m.line)))
            << marker;
        EXPECT_TRUE(holds(svg.texts, engine::utf16ToUtf8(story->choices().find(m.text)->question)))
            << marker;
        // Built as a string of its own, since the converted text passed in is a temporary that
        // ends with this statement.
        const std::string title(
            *badEndTitle(engine::utf16ToUtf8(story->line(1, m.badEndSecond))));
        EXPECT_TRUE(holds(svg.texts, "bad end · line " + std::to_string(m.badEndSecond))) << marker;
        EXPECT_TRUE(holds(svg.texts, "「" + title + "」")) << title;
        EXPECT_TRUE(holds(svg.texts, "lines " + std::to_string(m.badEndFirst) + "–" +
                                         std::to_string(m.badEndSecond) + " · retry at " +
                                         std::to_string(m.line)))
            << marker;
    }
    // These three labels are written out by hand from the committed day 1 and must be changed
    // along with its branch data.
    EXPECT_TRUE(holds(svg.texts, "clear · line 447"));
    EXPECT_TRUE(holds(svg.texts, "merge 100 → 115"));
    EXPECT_TRUE(holds(svg.texts, "checkpoint 33"));
    // Only day 1 is drawn.
    EXPECT_FALSE(holds(svg.texts, "choice 11 · line 20"));
}

TEST(MapCommandTest, DotOfEveryDayIsReadByDotWithoutWarnings) {
    testing::TempDir dir;
    const auto dotFile = dir.path() / "story.dot";
    // Without --day the command covers the four days, as the loop below expects.
    const BinaryRun r = lumitera("map --dot " + quoted(dotFile));
    ASSERT_EQ(r.status, 0) << r.output;
    for (int d = 1; d <= 4; ++d) {
        EXPECT_NE(r.output.find("day " + std::to_string(d) + ": 10 choices, 11 endings"),
                  std::string::npos)
            << r.output;
    }
    // The drawing goes to /dev/null, so what is left in output is dot's own messages, and an empty
    // text means it had none.
    const BinaryRun laid = run("dot -Tsvg -o /dev/null " + quoted(dotFile));
    EXPECT_EQ(laid.status, 0);
    EXPECT_EQ(laid.output, "");
}

TEST(MapCommandTest, FaultyDataGivesTheCheckMessagesAndNoMap) {
    testing::DataCopy data;
    data.editEntries("Bun01.txt", [](auto& e) { e.at(25) = "BADEND「違う題」"; });
    const auto svgFile = data.path() / "map.svg";
    const BinaryRun map = lumitera("map --data " + quoted(data.path()) + " --svg " + quoted(svgFile));
    EXPECT_EQ(map.status, 2);
    EXPECT_FALSE(std::filesystem::exists(svgFile));
    const BinaryRun check = lumitera("check --data " + quoted(data.path()));
    ASSERT_EQ(check.status, 2);
    // Every FILE:LINE: message of the check, word for word.
    std::size_t messages = 0;
    for (const std::string& line : testing::splitEntries(check.output)) {
        // Messages start with the path of the data folder; other lines of the check's output are
        // passed over.
        if (line.rfind(data.path().string(), 0) != 0) continue;
        ++messages;
        // The added newline makes the message end where the line ends, so a longer line that
        // merely begins with it does not count.
        EXPECT_NE(map.output.find(line + "\n"), std::string::npos) << line;
    }
    // Without this, a check that printed no messages would let the loop above pass without
    // comparing anything.
    EXPECT_GT(messages, 0u);
    // The closing line counts them, "1 message" or "N messages".
    const std::string count = std::to_string(messages) + (messages == 1 ? " message" : " messages");
    EXPECT_NE(map.output.find("has faults (" + count + " above); no map written"),
              std::string::npos)
        << map.output;
}

TEST(MapCommandTest, WithoutDotTheSvgIsRefusedInOneLineAndTheDotStillWritten) {
    testing::TempDir dir;
    // PATH names just the fresh temporary folder, so no dot can be found through it.
    const std::string noDot = "PATH=" + quoted(dir.path());
    const auto svgFile = dir.path() / "day1.svg";
    const BinaryRun svg = lumitera("map --day 1 --svg " + quoted(svgFile), noDot);
    EXPECT_EQ(svg.status, 2);
    EXPECT_EQ(std::count(svg.output.begin(), svg.output.end(), '\n'), 1) << svg.output;
    EXPECT_NE(svg.output.find("dot program is not on PATH"), std::string::npos) << svg.output;
    EXPECT_FALSE(std::filesystem::exists(svgFile));

    const auto dotFile = dir.path() / "day1.dot";
    // Writing DOT does not need the dot program, so the same PATH that stops the SVG must not
    // matter here.
    const BinaryRun dot = lumitera("map --day 1 --dot " + quoted(dotFile), noDot);
    EXPECT_EQ(dot.status, 0) << dot.output;
    EXPECT_NE(testing::readFile(dotFile).find("choice 1 · line 7"), std::string::npos);
}

TEST(MapCommandTest, AFileThatCannotBeWrittenFailsTheRun) {
    testing::TempDir dir;
    for (const char* option : {"--svg", "--dot"}) {
        SCOPED_TRACE(option);
        const auto target = dir.path() / "no-such-folder" / "map.out";
        const BinaryRun r = lumitera(std::string("map --day 1 ") + option + " " + quoted(target));
        EXPECT_EQ(r.status, 2) << r.output;
        EXPECT_NE(r.output.find("lumitera map: cannot write " + target.string()), std::string::npos)
            << r.output;
    }
    // Nothing is left beside a file that could not take the map's place.
    const auto folder = dir.path() / "map.svg";
    // A folder stands where the map should go, so the path exists but cannot be replaced by a
    // file.
    std::filesystem::create_directory(folder);
    const BinaryRun r = lumitera("map --day 1 --svg " + quoted(folder));
    EXPECT_EQ(r.status, 2) << r.output;
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    // The one entry is the folder itself. A leftover temporary file beside it would make two.
    EXPECT_EQ(entries, 1u);
}

}  // namespace
}  // namespace story
