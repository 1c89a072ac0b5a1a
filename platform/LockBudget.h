#pragma once

#include "platform/FileLock.h"

#include <chrono>
#include <optional>
#include <string>

namespace platform {

// How long the writes of one walk or one command may wait for the folder lock, all together:
// while another program is stopped inside its save (a debugger, a stuck disk, a message it
// shows), a walk that writes the log and histories of several securities would otherwise
// wait the whole delay for each of them. The first wait that ends without the lock spends the
// budget: every later write of the same walk tries once, without waiting, and keeps what it
// could not write. Outside a walk each write is a command of its own, with its own wait.
class LockBudget {
public:
    // A walk or a command whose writes share one wait; scopes may nest, the outermost counts.
    class Scope {
    public:
        explicit Scope(LockBudget& budget);
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        LockBudget& budget_;
    };

    explicit LockBudget(std::chrono::milliseconds wait = FolderLock::kDefaultWait) : wait_(wait) {}

    // Takes the lock of the folder that holds path into lock (which must be empty), waiting
    // only while the budget is not spent.
    void Take(std::optional<FolderLock>& lock, const std::string& path);

    void SetWait(std::chrono::milliseconds wait) { wait_ = wait; }
    bool Spent() const { return spent_; }
    // Since the budget was made: every lock asked for, and the waits that ended without it.
    int Attempts() const { return attempts_; }
    int FailedWaits() const { return failedWaits_; }

private:
    std::chrono::milliseconds wait_;
    int scopes_ = 0;
    bool spent_ = false;
    int attempts_ = 0;
    int failedWaits_ = 0;
};

} // namespace platform
