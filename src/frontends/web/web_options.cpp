/*
 * Turns the query into the settings the game starts with. The usable pairs are first gathered into
 * a map, then each known key is looked up and read by itself, so a refused value costs only its
 * own default and adds one line to `refused`, while the other keys still count.
 */
#include "frontends/web/web_options.h"

#include <limits>
#include <map>

#include <nlohmann/json.hpp>

#include "engine/typed_number.h"

namespace frontends::web {

WebOptions readWebOptions(const std::string& query, std::vector<std::string>& refused) {
    std::map<std::string, std::string> given;
    // Text that is not JSON gives a discarded value here instead of an exception; is_array() is
    // then false, `given` stays empty and every option keeps its default.
    const nlohmann::json pairs = nlohmann::json::parse(query, nullptr, /*allow_exceptions=*/false);
    if (pairs.is_array())
        for (const auto& p : pairs)
            if (p.is_array() && p.size() == 2 && p[0].is_string() && p[1].is_string())
                given[p[0].get<std::string>()] = p[1].get<std::string>();
    auto value = [&given](const char* key) -> std::optional<std::string> {
        const auto it = given.find(key);
        if (it == given.end()) return std::nullopt;
        return it->second;
    };

    WebOptions o;
    std::string error;
    if (const auto ads = value("ads")) {
        if (auto read = services::AdsSettings::parse(*ads, error))
            o.ads = *read;
        else
            refused.push_back("lumitera: ads=" + *ads + ": " + error + "; the ads run with the defaults (" +
                              services::AdsSettings::kDefaults + ")");
    }
    if (const auto review = value("review")) {
        if (auto read = services::ReviewSettings::parse(*review, error))
            o.review = *read;
        else
            refused.push_back("lumitera: review=" + *review + ": " + error +
                              "; the review runs with the defaults (ok,frames=3)");
    }
    if (const auto screen = value("screen")) o.screen = *screen;
    // An empty seed counts as none given and is not refused; o.seed then stays unset, as it does
    // after a refusal.
    if (const auto seed = value("seed"); seed && !seed->empty()) {
        if (const auto n = engine::typedWholeNumber(*seed, std::numeric_limits<long long>::max()))
            o.seed = static_cast<std::uint64_t>(*n);
        else
            refused.push_back("lumitera: seed=" + *seed +
                              ": a seed is a whole number of 0 or more; the game starts with one from the clock");
    }
    return o;
}

}  // namespace frontends::web
