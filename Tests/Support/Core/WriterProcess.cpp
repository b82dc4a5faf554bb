/*
 * Starts this test binary again as a child that runs one test, and reads the newline-ended reports
 * the child writes to a pipe. The pipe's write end sits at a fixed descriptor in the child; the
 * parent keeps only the read end. `next` waits for one line and `written` takes what is readable
 * without waiting; both go through `line`, which keeps a partial line buffered in `read_`. `stop`,
 * `waitForStop`, `resume` and `kill` track the child through `stopped_` and `reaped_`, so a reaped
 * child is not signalled or waited on again, and the destructor kills and reaps it.
 */
#include "WriterProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

extern char** environ;

namespace fs = std::filesystem;

namespace vireloom::test {

namespace {
// The report pipe's write end in the child.
constexpr int childFd = 100;
}  // namespace

WriterProcess::WriterProcess(const std::string& test, const fs::path& folder, const std::vector<std::string>& environment) {
    // Both ends are close-on-exec here, so that children started at the same time from other threads
    // never hold each other's pipes open.
    int fds[2];
    // If the pipe cannot be made, `pid_` stays -1 so `started()` is false, and `reports_` stays -1
    // so every read returns empty.
    if (::pipe2(fds, O_CLOEXEC) != 0) return;
    const std::string filter = "--gtest_filter=" + test;
    std::vector<std::string> env = {"VIRELOOM_CHILD_FOLDER=" + folder.string(),
                                    "VIRELOOM_CHILD_FD=" + std::to_string(childFd)};
    env.insert(env.end(), environment.begin(), environment.end());
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    // On Linux, /proc/self/exe resolves to the running binary, so the child is this same test
    // program.
    std::string exe = fs::read_symlink("/proc/self/exe").string(), all = "--gtest_also_run_disabled_tests";
    std::string quiet = "--gtest_brief=1";
    // The filter runs only `test`, and the disabled-tests flag lets a test that is disabled in
    // normal runs still run in the child.
    char* argv[] = {exe.data(), const_cast<char*>(filter.c_str()), all.data(), quiet.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not carry close-on-exec, so the copy at `childFd` survives
    // into the child while the original `fds[1]` closes on exec.
    posix_spawn_file_actions_adddup2(&actions, fds[1], childFd);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // When spawning fails, `pid_` is set to -1 so the signalling and waiting methods skip the
    // child.
    if (::posix_spawn(&pid_, exe.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    // The parent has already closed its write end, so once the child ends no writer is left and a
    // read returns 0, which `next` turns into an empty string.
    reports_ = fds[0];
}

WriterProcess::~WriterProcess() {
    kill();
    if (reports_ >= 0) ::close(reports_);
}

std::string WriterProcess::next() { return line(true); }

std::vector<std::string> WriterProcess::written() {
    std::vector<std::string> lines;
    for (auto l = line(false); !l.empty(); l = line(false)) lines.push_back(std::move(l));
    return lines;
}

// A read may bring several lines or half of one, and whatever follows the first newline stays in
// `read_`. For example, if "a\nb" arrives, "a\n" is returned and "b" waits for its newline. At end
// of file, an unterminated tail is never returned.
std::string WriterProcess::line(bool wait) {
    for (;;) {
        if (const auto end = read_.find('\n'); end != std::string::npos) {
            std::string l = read_.substr(0, end + 1);
            read_.erase(0, end + 1);
            return l;
        }
        if (reports_ < 0) return {};
        // Without `wait`, a poll with a zero timeout makes an empty pipe return empty at once
        // instead of blocking in `read`.
        if (!wait) {
            pollfd ready{reports_, POLLIN, 0};
            if (::poll(&ready, 1, 0) <= 0) return {};
        }
        char chunk[4096];
        const auto n = ::read(reports_, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return {};
        read_.append(chunk, static_cast<std::size_t>(n));
    }
}

bool WriterProcess::stop() {
    if (pid_ <= 0 || reaped_) return false;
    ::kill(pid_, SIGSTOP);
    return waitStopped();
}

bool WriterProcess::waitForStop() {
    if (pid_ <= 0 || reaped_) return false;
    return waitStopped();
}

// WUNTRACED makes waitpid report a stop as well as an exit. Any other result, whether an exit,
// death by a signal or a waitpid error, marks the child as reaped, so later calls leave it alone.
bool WriterProcess::waitStopped() {
    int status = 0;
    pid_t got;
    do got = ::waitpid(pid_, &status, WUNTRACED);
    while (got < 0 && errno == EINTR);
    if (got == pid_ && WIFSTOPPED(status)) {
        stopped_ = true;
        return true;
    }
    reaped_ = true;
    return false;
}

void WriterProcess::resume() {
    if (!stopped_) return;
    stopped_ = false;
    ::kill(pid_, SIGCONT);
}

// SIGKILL also ends a stopped child, and the blocking waitpid then reaps it, so no zombie is left
// behind.
void WriterProcess::kill() {
    if (pid_ <= 0 || reaped_) return;
    ::kill(pid_, SIGKILL);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

// Only the top-level regular files are copied and subfolders are skipped. The error_code overloads
// make missing entries count as nothing, but `create_directories` throws if it fails.
void copyAsKilled(const fs::path& folder, const fs::path& copy) {
    std::error_code ec;
    fs::remove_all(copy, ec);
    fs::create_directories(copy);
    for (const auto& entry : fs::directory_iterator(folder, ec))
        if (entry.is_regular_file(ec)) fs::copy_file(entry.path(), copy / entry.path().filename(), ec);
}

}  // namespace vireloom::test
