#pragma once

#include <string>
#include <vector>

namespace assetgen {

// The words the painters and synthesisers understand; a hint outside these lists is a
// mistake in the cast sheet, not something to guess at.
class Vocabulary {
  public:
    static const std::vector<std::string>& backgroundShapes();
    static const std::vector<std::string>& timesOfDay();
    static const std::vector<std::string>& hair();
    static const std::vector<std::string>& heights();
    static const std::vector<std::string>& builds();
    static const std::vector<std::string>& clothing();
    static const std::vector<std::string>& extras();
    static const std::vector<std::string>& instruments();
    static const std::vector<std::string>& synthesis();
    static const std::vector<std::string>& expressions();
    static const std::vector<std::string>& views();
    static const std::vector<std::string>& sexes();
    static const std::vector<std::string>& characterKinds();
    static const std::vector<std::string>& layers();
};

}  // namespace assetgen
