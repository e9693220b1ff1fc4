#pragma once
// What the page's address asks of the game, as the desktop's options do:
// ?ads= as --ads, ?review= as --review, ?screen= as --screen, ?seed= as
// --seed. A value that cannot be used does not stop the game: it is named,
// with what the desktop would say of it, and the default is taken.
// Other keys of the address are left alone (an address may carry anything).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "services/ads_stand_in.h"
#include "services/review_stand_in.h"

namespace frontends::web {

struct WebOptions {
    services::AdsSettings ads;
    services::ReviewSettings review;
    std::string screen;                 // empty: the game's first screen
    std::optional<std::uint64_t> seed;  // none: one from the clock
};

// `query`: the address's query as a JSON array of [key, value] pairs, in
// their order (a key given twice takes its last value). Each value refused
// adds one line to `refused`, ready for the console.
WebOptions readWebOptions(const std::string& query, std::vector<std::string>& refused);

}  // namespace frontends::web
