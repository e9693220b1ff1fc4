#pragma once
// Debug log. Every line goes to the sinks that are attached (the headless
// trace, stderr with --verbose). Main thread only.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Log {
public:
    using Sink = std::function<void(std::string_view)>;

    // Writes one debug line to every sink.
    static void debug(std::string_view msg);

    // Returns an id for removeSink.
    static int addSink(Sink sink);
    static void removeSink(int id);

private:
    struct Entry {
        int id;
        Sink sink;
    };
    static std::vector<Entry>& sinks();
};

}  // namespace engine
