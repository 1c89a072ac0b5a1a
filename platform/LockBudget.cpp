#include "platform/LockBudget.h"

namespace platform {

LockBudget::Scope::Scope(LockBudget& budget) : budget_(budget) {
    if (budget_.scopes_++ == 0)
        budget_.spent_ = false;
}

LockBudget::Scope::~Scope() {
    if (--budget_.scopes_ == 0)
        budget_.spent_ = false;
}

void LockBudget::Take(std::optional<FolderLock>& lock, const std::string& path) {
    const std::chrono::milliseconds wait = spent_ ? std::chrono::milliseconds::zero() : wait_;
    ++attempts_;
    lock.emplace(path, wait);
    if (!lock->TimedOut() || wait == std::chrono::milliseconds::zero())
        return;
    ++failedWaits_;
    // Alone, a write is a command of its own: the next one may wait again.
    if (scopes_ > 0)
        spent_ = true;
}

} // namespace platform
