#pragma once

// Another program stopped inside its save (a debugger, a stuck disk, a message it shows): a
// child process that takes the lock of each folder given, then stops (SIGSTOP) and never lets
// go until the test ends it.

#include <string>
#include <vector>

#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

class StoppedLockHolder {
public:
    explicit StoppedLockHolder(const std::vector<std::string>& dossiers) {
        pid_ = ::fork();
        if (pid_ == 0) {
            for (const std::string& dossier : dossiers) {
                const int fd = ::open(dossier.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
                if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
                    ::_exit(1);
            }
            ::raise(SIGSTOP);
            ::_exit(0);
        }
        int status = 0;
        stopped_ = pid_ > 0 && ::waitpid(pid_, &status, WUNTRACED) == pid_ && WIFSTOPPED(status);
    }
    ~StoppedLockHolder() {
        if (pid_ <= 0)
            return;
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
    StoppedLockHolder(const StoppedLockHolder&) = delete;
    StoppedLockHolder& operator=(const StoppedLockHolder&) = delete;

    // It holds every lock and is stopped.
    bool Holding() const { return stopped_; }

private:
    pid_t pid_ = -1;
    bool stopped_ = false;
};
