#pragma once
// A stand-in for the store's in-app review service: the request and the
// launch each complete a set number of frames after they were made (tick()
// once per frame), with a settable outcome.
//
// Settings (--review): ok | fail-request | fail-launch, optionally followed by
// ",frames=N" (default 3, at most 100000).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "services/review_service.h"
#include "engine/trace.h"

namespace services {

struct ReviewSettings {
    enum class Outcome { Ok, FailRequest, FailLaunch };
    Outcome outcome = Outcome::Ok;
    int frames = 3;
    static constexpr long long kMaxFrames = 100000;
    static std::optional<ReviewSettings> parse(const std::string& text, std::string& error);
};

class ReviewStandIn final : public services::ReviewService {
public:
    ReviewStandIn(ReviewSettings settings, engine::Trace& trace) : settings_(settings), trace_(trace) {}

    std::unique_ptr<services::ReviewClient> createClient() override;
    // Once per frame: operations count down their frames.
    void tick();
    // Whether an operation someone still holds is counting (it needs frames).
    bool counting() const;

    struct Operation;
    std::shared_ptr<Operation> start(const char* what, int error);

private:
    ReviewSettings settings_;
    engine::Trace& trace_;
    std::vector<std::weak_ptr<Operation>> pending_;
};

}  // namespace services
