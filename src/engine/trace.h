#pragma once
// Trace: structured events of the running app (screens, taps, log lines,
// store writes ...). The headless front-end writes them as JSON Lines; the
// window writes them only when asked to.

#include <nlohmann/json.hpp>
#include <string_view>

namespace engine {

using TraceFields = nlohmann::ordered_json;

class Trace {
public:
    virtual ~Trace() = default;
    // `fields` is a JSON object (or null for none).
    virtual void emit(std::string_view event, TraceFields fields) = 0;
    // Whether anyone listens; callers may skip building costly fields.
    virtual bool enabled() const { return true; }
};

class NullTrace final : public Trace {
public:
    void emit(std::string_view, TraceFields) override {}
    bool enabled() const override { return false; }
};

}  // namespace engine
