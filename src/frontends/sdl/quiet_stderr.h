#pragma once
// Holds back standard error while it lives. The system libraries below SDL
// write screenfuls of their own about a missing display or sound device; the
// app reports those in one line of its own.

namespace frontends::sdl {

class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

}  // namespace frontends::sdl
