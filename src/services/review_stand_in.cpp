/*
 * Plays the store's review flow without a store, with outcome and wait fixed by a parsed setting.
 * Both calls of a client go to start(), which hands the operation to the caller and keeps only a
 * weak reference in pending_. tick() counts the operations still held down to done, and the caller
 * polls isDone() before reading error(). A client refers back to its service, so the service must
 * outlive it.
 */
#include "services/review_stand_in.h"

#include <string_view>

#include "engine/typed_number.h"

namespace services {

std::optional<ReviewSettings> ReviewSettings::parse(const std::string& text, std::string& error) {
    ReviewSettings s;
    // Without a comma, find gives npos and substr(0, npos) is the whole text, so "fail-launch"
    // alone keeps the default frames.
    const auto comma = text.find(',');
    const std::string outcome = text.substr(0, comma);
    if (outcome == "ok" || text.empty())
        s.outcome = Outcome::Ok;
    else if (outcome == "fail-request")
        s.outcome = Outcome::FailRequest;
    else if (outcome == "fail-launch")
        s.outcome = Outcome::FailLaunch;
    else {
        error = "unknown review setting '" + outcome + "' (ok, fail-request or fail-launch)";
        return std::nullopt;
    }
    if (comma != std::string::npos) {
        const std::string rest = text.substr(comma + 1);
        // rfind from position 0 is a prefix test, and 7 is the length of "frames=". A comma with
        // nothing after it, as in "ok,", fails here too.
        const auto frames = rest.rfind("frames=", 0) == 0
                                ? engine::typedWholeNumber(std::string_view(rest).substr(7), kMaxFrames)
                                : std::nullopt;
        if (!frames) {
            error = "expected frames=N (a whole number from 0 to 100000) after the outcome, not '" +
                    rest + "'";
            return std::nullopt;
        }
        s.frames = static_cast<int>(*frames);
    }
    return s;
}

struct ReviewStandIn::Operation final : services::ReviewOperation {
    int framesLeft = 0;
    int code = 0;
    const char* what = "";
    engine::Trace* trace = nullptr;
    bool isDone() const override { return framesLeft <= 0; }
    // Reads 0 while still counting, so 0 means success only once isDone() is true.
    int error() const override { return isDone() ? code : 0; }
    services::ReviewInfo result() const override { return {isDone() && code == 0 ? 1 : 0}; }
};

namespace {
class Client final : public services::ReviewClient {
public:
    Client(ReviewStandIn& service, ReviewSettings settings) : service_(service), settings_(settings) {}
    std::shared_ptr<services::ReviewOperation> requestReviewFlow() override {
        return service_.start("request",
                              settings_.outcome == ReviewSettings::Outcome::FailRequest ? 1 : 0);
    }
    std::shared_ptr<services::ReviewOperation> launchReviewFlow(const services::ReviewInfo&) override {
        return service_.start("launch", settings_.outcome == ReviewSettings::Outcome::FailLaunch ? 1 : 0);
    }

private:
    ReviewStandIn& service_;
    ReviewSettings settings_;
};
}  // namespace

std::unique_ptr<services::ReviewClient> ReviewStandIn::createClient() {
    return std::make_unique<Client>(*this, settings_);
}

std::shared_ptr<ReviewStandIn::Operation> ReviewStandIn::start(const char* what, int error) {
    auto op = std::make_shared<Operation>();
    op->framesLeft = settings_.frames;
    op->code = error;
    op->what = what;
    op->trace = &trace_;
    trace_.emit("review", {{"event", what}});
    // With frames=0 the operation is done before the caller gets it, so it never enters pending_
    // and tick() won't report it again.
    if (op->framesLeft <= 0)
        trace_.emit("review", {{"event", "done"}, {"of", what}, {"error", error}});
    else
        pending_.push_back(op);
    return op;
}

bool ReviewStandIn::counting() const {
    for (const auto& w : pending_)
        if (!w.expired()) return true;
    return false;
}

void ReviewStandIn::tick() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        auto op = it->lock();
        if (!op) {  // its page was left: nobody waits for it any more
            it = pending_.erase(it);
            continue;
        }
        // With frames=3 the count goes 2, 1, 0, so the third tick reports the end and drops the
        // entry.
        if (--op->framesLeft <= 0) {
            trace_.emit("review", {{"event", "done"}, {"of", op->what}, {"error", op->code}});
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
}

}  // namespace services
