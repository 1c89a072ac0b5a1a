#pragma once

#include <chrono>
#include <string>

namespace platform {

// One writer at a time on the files of a folder, among every program that writes there: an
// advisory lock (flock) on the folder that holds a file, taken around "check what is on disk,
// then replace or append". The folder itself carries the lock, so nothing is left beside the
// user's files, a rename under the lock keeps it, and the system releases it when a program
// dies: a killed program never leaves a file locked.
//
// Within one program the lock is shared: a writer that takes it again while it is held (a
// save that appends to the log of the same folder) goes on at once instead of waiting for
// itself. The program's writers run on one thread; the count is kept safe for others anyway.
class FolderLock {
public:
    // How long a writer waits for another program to finish before it gives up.
    static constexpr std::chrono::milliseconds kDefaultWait{10000};

    // Locks the folder that holds the file the path finally names (symbolic links followed),
    // waiting at most `wait` for another program to release it. The folder is opened once: a
    // writer works in the folder that was locked, through Folder() and Name(), even when
    // another folder takes its place at the path meanwhile.
    explicit FolderLock(const std::string& path, std::chrono::milliseconds wait = kDefaultWait);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return held_; }
    // Another program held the lock for the whole wait: the writer should not go on.
    bool TimedOut() const { return timedOut_; }
    // Why the lock is not held (the system's error number), 0 when it is.
    int Error() const { return error_; }
    // The writer may go on: the lock is held, or the folder cannot be locked only because this
    // user may write in it but not list it (a lock needs the folder opened for reading). Such a
    // folder is written as an unlocked atomic save writes it: refusing would leave the user no
    // way to save there at all.
    bool MayWrite() const { return held_ || unlockable_; }
    // The folder that was opened (and locked when Held), -1 when it could not be opened; valid
    // while the lock lives.
    int Folder() const { return folder_; }
    // The name of the file in that folder; empty when the path's links go round in a loop.
    const std::string& Name() const { return name_; }

private:
    std::string key_; // the folder's device and inode, shared by every holder in this program
    std::string name_;
    int folder_ = -1;
    bool ownsFolder_ = false; // an unlocked folder's descriptor is this object's own
    bool held_ = false;
    bool unlockable_ = false;
    bool timedOut_ = false;
    int error_ = 0;
};

// The message for a lock that could not be taken, in the words the user is shown.
std::string FolderLockFailure(const FolderLock& lock);

} // namespace platform
