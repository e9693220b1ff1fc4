/*
 * Tasks collect in one vector under the mutex and run from another.
 */
#include "engine/main_thread_queue.h"

namespace engine {

void MainThreadQueue::post(Task task) {
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
        // Copied so the hook can be called unlocked.
        wake = wake_;
    }
    if (wake) wake();
}

void MainThreadQueue::setWakeHook(std::function<void()> hook) {
    std::lock_guard lock(mutex_);
    wake_ = std::move(hook);
}

void MainThreadQueue::drain() {
    {
        std::lock_guard lock(mutex_);
        if (tasks_.empty()) return;
        // Tasks then run without the lock, so one that posts neither deadlocks nor changes the
        // vector being walked.
        running_.swap(tasks_);
    }
    for (auto& t : running_) t();
    running_.clear();
}

bool MainThreadQueue::empty() const {
    std::lock_guard lock(mutex_);
    return tasks_.empty();
}

}  // namespace engine
