// Lines of JSON values: a table fault is reported where the value stands,
// whatever follows it on its line or the next.

#include <gtest/gtest.h>

#include "story/readers/json_tree.h"
#include "story_test_support.h"

namespace story {
namespace {

TEST(JsonTreeTest, EveryValueKnowsItsLine) {
    const JsonParse parse = parseJsonWithLines(
        "{\n"
        "  \"a\": 1,\n"   // a number before a comma
        "  \"b\": [2,\n"  // the list on the line it opens
        "        3\n"     // a number before a line feed
        "  ],\n"
        "  \"c\": [4]\n"      // a number before a bracket
        "  , \"d\": \"x\"\n"  // a string
        "  , \"e\": {\"f\": true}\n"
        "}\n");
    ASSERT_TRUE(parse.root) << parse.error;
    const JsonNode& root = *parse.root;
    EXPECT_EQ(root.line, 1);
    EXPECT_EQ(root.member("a")->line, 2);
    EXPECT_EQ(root.member("b")->line, 3);
    EXPECT_EQ(root.member("b")->items[0].line, 3);
    EXPECT_EQ(root.member("b")->items[1].line, 4);
    EXPECT_EQ(root.member("c")->items[0].line, 6);
    EXPECT_EQ(root.member("d")->line, 7);
    EXPECT_EQ(root.member("d")->text, "x");
    EXPECT_EQ(root.member("e")->member("f")->line, 8);
    EXPECT_TRUE(root.member("e")->member("f")->boolean);
}

TEST(JsonTreeTest, NumbersKeepTheirKind) {
    const JsonParse parse = parseJsonWithLines("[-3, 18446744073709551615, 1.5]");
    ASSERT_TRUE(parse.root);
    EXPECT_EQ(parse.root->items[0].kind, JsonNode::Kind::Integer);
    EXPECT_EQ(parse.root->items[0].integer, -3);
    EXPECT_EQ(parse.root->items[1].kind, JsonNode::Kind::Float);
    EXPECT_EQ(parse.root->items[2].kind, JsonNode::Kind::Float);
}

TEST(JsonTreeTest, FaultsGiveTheLineWhereTheTextGoesWrong) {
    struct Case {
        const char* text;
        int line;
    };
    const Case cases[] = {
        {"", 1},
        {"{\n  \"a\": 1\n  \"b\": 2\n}", 3},  // a missing comma shows at the next key
        {"[1,\n2,\n]", 3},
        {"{\"a\": tru}", 1},
        {"[1]\n[2]", 2},  // a second document
        {"{\n\n\n  \"a\": \"\xFF\"}", 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const JsonParse parse = parseJsonWithLines(c.text);
        EXPECT_FALSE(parse.root);
        EXPECT_EQ(parse.errorLine, c.line);
        EXPECT_FALSE(parse.error.empty());
        EXPECT_EQ(parse.error.find("json.exception"), std::string::npos) << parse.error;
    }
}

TEST(JsonTreeTest, RefusesDeepNesting) {
    const JsonParse parse =
        parseJsonWithLines(testing::readFile(testing::fixtures() / "deeply_nested.json"));
    EXPECT_FALSE(parse.root);
    EXPECT_NE(parse.error.find("nested more than"), std::string::npos) << parse.error;
}

}  // namespace
}  // namespace story
