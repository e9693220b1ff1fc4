#pragma once
// Work posted from other threads (the ads SDK reports its events on its own
// thread) and run on the main thread at the start of the next frame, before
// any hook. Nothing off the main thread touches a scene object.

#include <functional>
#include <mutex>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    using Task = std::function<void()>;

    // Any thread.
    void post(Task task);
    // Called (on the posting thread) after each post; the window uses it to
    // wake its sleeping frame loop.
    void setWakeHook(std::function<void()> hook);

    // Main thread: runs every task posted so far, in order. Tasks posted while
    // draining run on the next drain.
    void drain();
    bool empty() const;

private:
    mutable std::mutex mutex_;
    std::vector<Task> tasks_;
    std::vector<Task> running_;
    std::function<void()> wake_;
};

}  // namespace engine
