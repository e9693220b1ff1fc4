/*
 * Passes on the first faults as they come, then only counts, and finish() adds one closing line
 * for the rest.
 */
#include "story/readers/fault_tally.h"

namespace story {

void FaultTally::add(int line, std::string message) {
    if (count_ < shown_) {
        out_.push_back({file_, line, std::move(message)});
    } else if (count_ == shown_) {
        // With three shown, this is the fourth fault's line, where the closing count will point.
        firstHiddenLine_ = line;
    }
    ++count_;
}

void FaultTally::finish() {
    if (finished_) return;
    finished_ = true;
    if (count_ > shown_) {
        const std::size_t hidden = count_ - shown_;
        out_.push_back({file_, firstHiddenLine_,
                        "… and " + std::to_string(hidden) +
                            (hidden == 1 ? " more line " : " more lines ") + kind_ +
                            ", from here on"});
    }
}

}  // namespace story
