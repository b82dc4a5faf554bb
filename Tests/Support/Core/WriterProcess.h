#pragma once
#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace vireloom::test {

// This test binary started again running only `test`, with `folder` and the write end of a pipe in its
// environment (VIRELOOM_CHILD_FOLDER, VIRELOOM_CHILD_FD) and the "NAME=value" entries of `environment`;
// the child reports one line on the pipe per change it has committed. It can be stopped (or stop
// itself) and let go on, or killed; it is killed when dropped.
class WriterProcess {
public:
    WriterProcess(const std::string& test, const std::filesystem::path& folder, const std::vector<std::string>& environment = {});
    ~WriterProcess();
    WriterProcess(const WriterProcess&) = delete;
    WriterProcess& operator=(const WriterProcess&) = delete;

    bool started() const { return pid_ > 0; }
    // The next report (its line end kept), waiting for it; empty once the child has ended.
    std::string next();
    // The reports written and not yet taken, without waiting: all that is left once the child is
    // stopped or killed.
    std::vector<std::string> written();
    // Stops the child and waits until every thread of it is stopped; false when it had ended.
    bool stop();
    // Waits until the child stops itself (raise(SIGSTOP)) or ends; false when it ended.
    bool waitForStop();
    void resume();
    void kill();

private:
    std::string line(bool wait);
    // Waits for the child to stop or end.
    bool waitStopped();

    bool stopped_ = false;
    pid_t pid_ = -1;
    bool reaped_ = false;
    int reports_ = -1;
    std::string read_;  // read from the pipe, not yet taken
};

// Copies the regular files of `folder` into `copy` (emptied first). With the writer stopped nothing
// changes them meanwhile, and the copy reads the page cache the writer wrote to: the files as a kill at
// this moment would leave them on disk, for one difference: a kill can also land between the pages
// of one large write(), which a stop waits out.
void copyAsKilled(const std::filesystem::path& folder, const std::filesystem::path& copy);

}  // namespace vireloom::test
