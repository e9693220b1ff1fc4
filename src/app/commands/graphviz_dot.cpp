/*
 * Finds Graphviz's dot on the PATH and runs it as a child process, with the graph on its standard
 * input and its two outputs collected in memory. One poll loop serves all three pipes until both
 * outputs end, and only then is the child waited for. A failure before the child runs leaves
 * started false and a reason in error.
 */
#include "app/commands/graphviz_dot.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace story {
namespace {

// Owns both ends, fd[0] for reading and fd[1] for writing. A closed end is -1, so closing twice
// does no harm and the destructor closes just what is left.
struct Pipe {
    int fd[2] = {-1, -1};
    ~Pipe() {
        for (int f : fd) {
            if (f >= 0) ::close(f);
        }
    }
    // Close-on-exec keeps the child from inheriting these descriptors. If it held the write end of
    // its own input, it would never see that input end.
    bool open() { return ::pipe2(fd, O_CLOEXEC) == 0; }
    void close(int end) {
        if (fd[end] >= 0) ::close(fd[end]);
        fd[end] = -1;
    }
};

// Ignores SIGPIPE while it lives, so that a program which stops reading its
// input early ends the write with EPIPE instead of ending this process.
class IgnoreSigpipe {
  public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        ::sigemptyset(&ignore.sa_mask);
        ::sigaction(SIGPIPE, &ignore, &old_);
    }
    ~IgnoreSigpipe() { ::sigaction(SIGPIPE, &old_, nullptr); }
    IgnoreSigpipe(const IgnoreSigpipe&) = delete;
    IgnoreSigpipe& operator=(const IgnoreSigpipe&) = delete;

  private:
    struct sigaction old_ {};
};

}  // namespace

std::optional<std::string> findDotProgram() {
    const char* path = std::getenv("PATH");
    if (!path || !*path) return std::nullopt;
    std::string_view rest(path);
    while (true) {
        const std::size_t colon = rest.find(':');
        std::string dir(rest.substr(0, colon));
        // An empty PATH entry means the current folder; a map tool has no
        // business running a program from wherever it was started.
        if (!dir.empty() && dir.front() == '/') {
            const std::string candidate = dir + "/dot";
            struct stat st {};
            // The regular-file test is needed because access also grants X_OK on a folder that can
            // be searched.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

DotRun runDot(const std::string& program, std::string_view format, std::string_view graph) {
    DotRun run;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        run.error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return run;
    }
    // The copies made by dup2 do not carry close-on-exec, so the child keeps just 0, 1 and 2 of
    // these pipes.
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, in.fd[0], 0);
    ::posix_spawn_file_actions_adddup2(&actions, out.fd[1], 1);
    ::posix_spawn_file_actions_adddup2(&actions, err.fd[1], 2);
    posix_spawnattr_t attr;
    ::posix_spawnattr_init(&attr);
    // An ignored signal stays ignored across exec, so SIGPIPE is set back to its default for the
    // child.
    sigset_t defaults;
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigdefault(&attr, &defaults);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

    const std::string type = "-T" + std::string(format);
    std::vector<std::string> args = {program, type};
    std::vector<char*> argv;
    // argv points into the strings of args, which must stay unchanged until the spawn.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    IgnoreSigpipe ignoreSigpipe;
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attr);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (spawned != 0) {
        run.error = "cannot run " + program + ": " + std::strerror(spawned);
        return run;
    }
    run.started = true;
    // The parent gives up the child's ends; while it held a write end of out or err, reading that
    // pipe would never reach its end.
    in.close(0);
    out.close(1);
    err.close(1);
    ::fcntl(in.fd[1], F_SETFL, O_NONBLOCK);

    // Feed the graph and read both outputs at once: dot may write before it
    // has read everything, and either pipe can fill.
    std::size_t written = 0;
    if (graph.empty()) in.close(1);
    char buffer[65536];
    while (out.fd[0] >= 0 || err.fd[0] >= 0) {
        pollfd fds[3];
        nfds_t n = 0;
        if (in.fd[1] >= 0) fds[n++] = {in.fd[1], POLLOUT, 0};
        if (out.fd[0] >= 0) fds[n++] = {out.fd[0], POLLIN, 0};
        if (err.fd[0] >= 0) fds[n++] = {err.fd[0], POLLIN, 0};
        if (::poll(fds, n, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (nfds_t i = 0; i < n; ++i) {
            if (fds[i].revents == 0) continue;
            const int fd = fds[i].fd;
            if (fd == in.fd[1]) {
                // The pipe is non-blocking, so this may take only part of the graph, and written
                // marks where the next write resumes. A blocking write could hang while dot itself
                // waits for its output to be read.
                const ssize_t w = ::write(fd, graph.data() + written, graph.size() - written);
                if (w > 0) written += static_cast<std::size_t>(w);
                // Closing tells dot that the graph is complete. An error such as EPIPE also ends
                // the feeding, but the outputs are still read to their end.
                if ((w < 0 && errno != EAGAIN && errno != EINTR) || written == graph.size()) {
                    in.close(1);
                }
                continue;
            }
            const ssize_t r = ::read(fd, buffer, sizeof buffer);
            if (r > 0) {
                (fd == out.fd[0] ? run.output : run.messages).append(buffer, static_cast<std::size_t>(r));
            } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
                (fd == out.fd[0] ? out : err).close(0);
            }
        }
    }
    // Both outputs can end before the whole graph is written; a child still reading its input
    // would otherwise keep waitpid waiting.
    in.close(1);
    int raw = 0;
    while (::waitpid(pid, &raw, 0) < 0 && errno == EINTR) {
    }
    // A child ended by a signal has no exit code and is reported as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

}  // namespace story
