#include "quotescan/IntradayFile.h"

#include "platform/DateText.h"
#include "platform/FileLock.h"
#include "platform/Numbers.h"
#include "platform/TextFile.h"

#include <cstring>

namespace quotescan {

IntradayFile::IntradayFile(const AskWeb& ask)
    : ask_(ask), text_(platform::DateToStr(ask.Infos.Date) + '\n') {}

void IntradayFile::AddPoint(std::int32_t price, std::int32_t time) {
    text_ += platform::FormatInt(price);
    text_ += ' ';
    text_ += platform::FormatInt(time);
    text_ += '\n';
}

bool IntradayFile::Write() const {
    if (std::memchr(ask_.Fichier, '\0', sizeof ask_.Fichier) == nullptr)
        return false;
    const std::string path(ask_.Fichier);
    // Under the lock of every writer of the folder, as the program's own files are written.
    const platform::FolderLock lock(path);
    if (!lock.MayWrite())
        return false;
    // A pipe or a folder at the path is refused rather than replaced.
    if (platform::IsUnfitTarget(path))
        return false;
    platform::AtomicFileWriter writer(lock);
    if (!writer.IsOpen())
        return false;
    writer.Write(text_);
    return writer.Commit();
}

} // namespace quotescan
