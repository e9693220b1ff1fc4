// The desktop icon: every theme size painted at its size, and the command line that asks
// for it alone or beside the assets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "assetgen/command_line.h"
#include "assetgen/icon_painter.h"

namespace assetgen {
namespace {

TEST(Icon, EverySizeIsARoundedTileOpaqueInsideAndClearAtTheCorners) {
    for (const int size : IconPainter::sizes()) {
        SCOPED_TRACE(size);
        const Canvas c = IconPainter::paint(size);
        ASSERT_EQ(c.width(), size);
        ASSERT_EQ(c.height(), size);
        EXPECT_LT(c.at(0, 0).a, 0.05f);  // a rounded corner, not a square
        EXPECT_LT(c.at(size - 1, size - 1).a, 0.05f);
        EXPECT_GT(c.at(size / 2, size / 2).a, 0.99f);
        EXPECT_GT(c.at(size / 2, size / 4).a, 0.99f);
    }
}

TEST(CommandLine, IconsAloneOrBesideTheAssets) {
    std::string error;
    const auto alone = CommandLine::parse({"--icons", "build/icons"}, error);
    ASSERT_TRUE(alone) << error;
    EXPECT_EQ(alone->icons, "build/icons");
    EXPECT_TRUE(alone->cast.empty());
    const auto both = CommandLine::parse({"--cast", "c.json", "--out", "o", "--icons", "i"}, error);
    ASSERT_TRUE(both) << error;
    EXPECT_EQ(both->icons, "i");
    EXPECT_FALSE(CommandLine::parse({"--icons"}, error));
    EXPECT_EQ(error, "--icons needs a folder");
    EXPECT_FALSE(CommandLine::parse({"--icons", "i", "--cast", "c.json"}, error));
    EXPECT_EQ(error, "both --cast and --out are needed");
}

}  // namespace
}  // namespace assetgen
