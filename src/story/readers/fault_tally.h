#pragma once
// Reports the first few faults of one kind in a file one by one and the rest
// as a single count, so that a file saved with CRLF line ends gives a handful
// of lines, not one per line of the file.

#include <cstddef>
#include <string>

#include "story/model/diagnostic.h"

namespace story {

class FaultTally {
  public:
    FaultTally(std::string file, std::string kind, Diagnostics& out, std::size_t shown = 3)
        : file_(std::move(file)), kind_(std::move(kind)), out_(out), shown_(shown) {}
    ~FaultTally() {
        try {
            finish();
        } catch (...) {
            // Out of memory while reporting; the faults shown already stand.
        }
    }
    FaultTally(const FaultTally&) = delete;
    FaultTally& operator=(const FaultTally&) = delete;

    void add(int line, std::string message);
    // Writes the count of the faults not shown; called by the destructor too.
    void finish();

  private:
    std::string file_;
    std::string kind_;  // completes "… and 12 more lines <kind>"
    Diagnostics& out_;
    std::size_t shown_;
    std::size_t count_ = 0;
    int firstHiddenLine_ = 0;
    bool finished_ = false;
};

}  // namespace story
