#include "platform/TextFile.h"

#include "platform/FileLock.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <utility>

#include <xxhash.h>

namespace platform {

namespace {

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0)
                low = 0xA0;
            else if (c == 0xED)
                high = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0)
                low = 0x90;
            else if (c == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        if (i + length > n)
            return false;
        const unsigned char second = static_cast<unsigned char>(text[i + 1]);
        if (second < low || second > high)
            return false;
        for (std::size_t k = 2; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next < 0x80 || next > 0xBF)
                return false;
        }
        i += length;
    }
    return true;
}

// Windows-1252 0x80-0x9F; the five unassigned bytes map to the C1 controls of the same
// value, so that every byte reads as some character and none is lost.
constexpr char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// A file whose mode lets someone write it; one that lets nobody was made read-only on purpose.
bool Writable(const struct stat& file) {
    return (file.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) != 0;
}

// The random characters that end a unique file's name, and what they are drawn from.
constexpr std::size_t kRandomChars = 6;
constexpr std::string_view kRandomCharSet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

// Gives a new name, the prefix and kRandomChars random characters, to what `take` makes under
// it; takes another while the name is taken. False, errno set, when no name could be taken.
bool TakeUniqueName(const std::string& prefix, std::string& name,
                    const std::function<bool(const std::string&)>& take) {
    static thread_local std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kRandomCharSet.size() - 1);
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = prefix;
        for (std::size_t i = 0; i < kRandomChars; ++i)
            name += kRandomCharSet[pick(random)];
        if (take(name))
            return true;
        if (errno != EEXIST)
            break;
    }
    name.clear();
    return false;
}

// Every byte as its Windows-1252 character.
std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    for (const char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c >= 0x80 && c <= 0x9F)
            AppendCodePoint(out, kCp1252High[c - 0x80]);
        else
            AppendCodePoint(out, c);
    }
    return out;
}

} // namespace

std::string FollowLinks(const std::string& path) {
    namespace fs = std::filesystem;
    // As many links as the system itself follows before it gives up.
    constexpr int kMaxLinks = 40;
    fs::path current(path);
    for (int n = 0; n <= kMaxLinks; ++n) {
        std::error_code erreur;
        if (!fs::is_symlink(fs::symlink_status(current, erreur)))
            return current.string(); // a plain file, a new name, or one we cannot look at
        const fs::path cible = fs::read_symlink(current, erreur);
        if (erreur)
            return current.string();
        // A relative target is relative to the folder holding the link.
        current = cible.is_absolute() ? cible : current.parent_path() / cible;
    }
    return {};
}

std::string ToUtf8(std::string_view text) {
    if (IsValidUtf8(text))
        return std::string(text);
    return Cp1252ToUtf8(text);
}

bool IsReadableRegularFile(const std::string& path) {
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(path.c_str(), R_OK) == 0;
}

bool IsUnfitTarget(const std::string& path) {
    return !UnfitReason(path).empty();
}

namespace {

// Closes the descriptor it holds.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

std::string ReadFailure(int error) {
    if (error == EACCES || error == EPERM)
        return "accès refusé";
    if (error == EISDIR)
        return "ce n'est pas un fichier";
    return "erreur de lecture";
}

WholeFile Unreadable(int error) {
    WholeFile file;
    file.state = WholeFile::State::Unreadable;
    file.reason = ReadFailure(error);
    return file;
}

// Reads the regular file name in folder block by block: ready is given its size once it is
// known to be one, then take each block. Without blocking: a pipe at the path would otherwise
// wait for a writer. 0 when read to its end, ENOENT when nothing is there (a name too long for
// the system cannot be a file either), else the system's error of the step that failed (EISDIR
// for anything that is no regular file).
int ReadBlocksAt(int folder, const std::string& name, const std::function<void(off_t)>& ready,
                 const std::function<void(std::string_view)>& take) {
    const FileDescriptor fd(::openat(folder, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (fd.Get() < 0) {
        const int error = errno;
        return error == ENOTDIR || error == ENAMETOOLONG ? ENOENT : error;
    }
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0 || !S_ISREG(status.st_mode))
        return EISDIR;
    ready(status.st_size);
    std::vector<char> block(1 << 16);
    while (true) {
        const ssize_t n = ::read(fd.Get(), block.data(), block.size());
        if (n > 0)
            take(std::string_view(block.data(), static_cast<std::size_t>(n)));
        else if (n == 0)
            return 0;
        else if (errno != EINTR)
            return errno;
    }
}

} // namespace

std::string UnfitReason(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0)
        return {};
    if (!S_ISREG(status.st_mode))
        return ReadFailure(EISDIR);
    if (::access(path.c_str(), R_OK) != 0)
        return ReadFailure(errno);
    return {};
}

WholeFile ReadWholeFile(const std::string& path) {
    return ReadWholeFileAt(AT_FDCWD, path);
}

WholeFile ReadWholeFileAt(int folder, const std::string& path) {
    WholeFile file;
    const int error = ReadBlocksAt(
        folder, path,
        [&file](off_t size) {
            // Room for the whole file at once: growing the text block by block would copy it
            // over and over. A file that grows meanwhile is still read to its end; a sparse
            // giant is not given its size in advance.
            constexpr off_t kMostReserved = off_t{1} << 28;
            file.text.reserve(static_cast<std::size_t>(std::clamp<off_t>(size, 0, kMostReserved)));
        },
        [&file](std::string_view block) { file.text.append(block); });
    if (error == ENOENT)
        return WholeFile{};
    if (error != 0)
        return Unreadable(error);
    file.state = WholeFile::State::Read;
    return file;
}

namespace {

// Opens a regular file for reading, or gives -1 with errno set (EISDIR for anything that is
// no regular file). The open does not block, so that a named pipe at the path is refused at
// once instead of waiting for a writer.
int OpenRegularFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return -1;
    struct stat status {};
    const int flags = ::fcntl(fd, F_GETFL);
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || flags < 0 ||
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        ::close(fd);
        errno = EISDIR;
        return -1;
    }
    return fd;
}

// Without an early exit the loop runs on whole words: most lines are plain ASCII and are
// looked at through to their end anyway.
bool HasByteAbove127(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text)
        any |= static_cast<unsigned char>(c);
    return any >= 0x80;
}

constexpr char32_t kReplacement = 0xFFFD;

unsigned char Byte(const char* bytes, std::size_t i) {
    return static_cast<unsigned char>(bytes[i]);
}

// The head of a file without a byte order mark that is text in UTF-16 or UTF-32: its first
// characters are ASCII, so every other byte (or three bytes in four) is NUL. A text file in a
// code page of single bytes holds no NUL there.
bool NulsEvery(const char* head, std::size_t size, std::size_t unit, bool big) {
    constexpr std::size_t kUnits = 2;
    if (size < unit * kUnits)
        return false;
    for (std::size_t u = 0; u < kUnits; ++u)
        for (std::size_t k = 0; k < unit; ++k) {
            const bool low = big ? k == unit - 1 : k == 0;
            if ((Byte(head, u * unit + k) != 0) != low)
                return false;
        }
    return true;
}

} // namespace

LineReader::LineReader(const std::string& path, std::size_t maxLength)
    : fd_(OpenRegularFile(path)), maxLength_(maxLength) {
    if (fd_ >= 0) {
        raw_.resize(kBlock);
        return;
    }
    const int error = errno;
    // A name too long for the system cannot be a file either.
    missing_ = error == ENOENT || error == ENOTDIR || error == ENAMETOOLONG;
    if (!missing_)
        failure_ = ReadFailure(error);
}

LineReader::~LineReader() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool LineReader::IsOpen() const {
    return fd_ >= 0;
}

bool LineReader::Missing() const {
    return missing_;
}

bool LineReader::Failed() const {
    return failed_;
}

const std::string& LineReader::Failure() const {
    return failure_;
}

FileFingerprint LineReader::Fingerprint() const {
    return fingerprint_.Result();
}

std::size_t LineReader::TakeByteOrder(std::size_t size) {
    const char* const head = raw_.data();
    const auto starts = [&](std::string_view mark) {
        return size >= mark.size() && std::string_view(head, mark.size()) == mark;
    };
    using namespace std::string_view_literals;
    // UTF-32's marks first: the little-endian one begins with UTF-16's.
    if (starts("\xFF\xFE\0\0"sv)) {
        encoding_ = Encoding::Utf32Le;
        return 4;
    }
    if (starts("\0\0\xFE\xFF"sv)) {
        encoding_ = Encoding::Utf32Be;
        return 4;
    }
    if (starts("\xFF\xFE"sv)) {
        encoding_ = Encoding::Utf16Le;
        return 2;
    }
    if (starts("\xFE\xFF"sv)) {
        encoding_ = Encoding::Utf16Be;
        return 2;
    }
    if (NulsEvery(head, size, 4, false))
        encoding_ = Encoding::Utf32Le;
    else if (NulsEvery(head, size, 4, true))
        encoding_ = Encoding::Utf32Be;
    else if (NulsEvery(head, size, 2, false))
        encoding_ = Encoding::Utf16Le;
    else if (NulsEvery(head, size, 2, true))
        encoding_ = Encoding::Utf16Be;
    return 0;
}

void LineReader::DecodeUnit(const char* unit) {
    const bool big = encoding_ == Encoding::Utf16Be || encoding_ == Encoding::Utf32Be;
    if (encoding_ == Encoding::Utf32Le || encoding_ == Encoding::Utf32Be) {
        char32_t cp = 0;
        for (std::size_t k = 0; k < 4; ++k)
            cp = (cp << 8) | Byte(unit, big ? k : 3 - k);
        const bool valid = cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF);
        AppendCodePoint(decoded_, valid ? cp : kReplacement);
        return;
    }
    const char16_t cu = static_cast<char16_t>(big ? (Byte(unit, 0) << 8) | Byte(unit, 1)
                                                  : (Byte(unit, 1) << 8) | Byte(unit, 0));
    const bool isHigh = cu >= 0xD800 && cu <= 0xDBFF;
    const bool isLow = cu >= 0xDC00 && cu <= 0xDFFF;
    if (high_ != 0) {
        const char16_t high = std::exchange(high_, 0);
        if (isLow) {
            AppendCodePoint(decoded_,
                            0x10000 + ((char32_t{high} - 0xD800) << 10) + (char32_t{cu} - 0xDC00));
            return;
        }
        AppendCodePoint(decoded_, kReplacement);
    }
    if (isHigh)
        high_ = cu;
    else
        AppendCodePoint(decoded_, isLow ? kReplacement : char32_t{cu});
}

void LineReader::Decode(const char* bytes, std::size_t size) {
    const std::size_t unit =
        encoding_ == Encoding::Utf16Le || encoding_ == Encoding::Utf16Be ? 2 : 4;
    decoded_.clear();
    std::size_t i = 0;
    // A unit the last block cut in two is completed from this one first.
    while (!carry_.empty() && carry_.size() < unit && i < size)
        carry_ += bytes[i++];
    if (carry_.size() == unit) {
        DecodeUnit(carry_.data());
        carry_.clear();
    }
    for (; i + unit <= size; i += unit)
        DecodeUnit(bytes + i);
    carry_.append(bytes + i, size - i);
}

bool LineReader::Fill() {
    if (fd_ < 0 || failed_)
        return false;
    for (;;) {
        const ssize_t n = ::read(fd_, raw_.data(), raw_.size());
        if (n > 0) {
            std::size_t size = static_cast<std::size_t>(n);
            fingerprint_.Add({raw_.data(), size});
            std::size_t skip = 0;
            if (std::exchange(firstBlock_, false))
                skip = TakeByteOrder(size);
            if (encoding_ == Encoding::Bytes) {
                block_ = raw_.data();
                next_ = 0;
                end_ = size;
                return true;
            }
            Decode(raw_.data() + skip, size - skip);
            if (decoded_.empty())
                continue; // half a character: the rest is in the next block
        } else if (n == 0) {
            // A file that ends inside a character ends with one that shows it.
            if (encoding_ == Encoding::Bytes || (carry_.empty() && high_ == 0))
                return false;
            carry_.clear();
            high_ = 0;
            decoded_.clear();
            AppendCodePoint(decoded_, kReplacement);
        } else if (errno == EINTR) {
            continue;
        } else {
            failed_ = true;
            failure_ = ReadFailure(errno);
            return false;
        }
        block_ = decoded_.data();
        next_ = 0;
        end_ = decoded_.size();
        return true;
    }
}

LineReader::Status LineReader::Read(std::string& line) {
    line.clear();
    if (fd_ < 0)
        return Status::End;
    bool any = false;
    bool overflow = false;
    // The line is taken from the block a piece at a time, up to its line end or the block's
    // end; the bytes beyond the limit are skipped without being kept.
    for (;;) {
        if (next_ == end_ && !Fill())
            break;
        // The LF of a CR LF that the last read stopped before, in this block or the next.
        if (std::exchange(afterCr_, false) && block_[next_] == '\n') {
            ++next_;
            continue;
        }
        any = true;
        const char* const from = block_ + next_;
        const std::size_t available = end_ - next_;
        const void* const feed = std::memchr(from, '\n', available);
        std::size_t length = feed != nullptr
                                 ? static_cast<std::size_t>(static_cast<const char*>(feed) - from)
                                 : available;
        const void* const ret = std::memchr(from, '\r', length);
        if (ret != nullptr)
            length = static_cast<std::size_t>(static_cast<const char*>(ret) - from);
        const bool ended = feed != nullptr || ret != nullptr;
        const std::size_t room = line.size() < maxLength_ ? maxLength_ - line.size() : 0;
        line.append(from, std::min(length, room));
        overflow = overflow || length > room;
        next_ += length;
        if (ended) {
            afterCr_ = block_[next_] == '\r';
            ++next_;
            break;
        }
    }
    if (!any)
        return Status::End;
    // Only the file's head may hold a byte order mark, even when its first line is too long.
    const bool first = std::exchange(firstLine_, false);
    if (overflow) {
        line.clear();
        return Status::TooLong;
    }
    // A byte order mark some editors put at the head of UTF-8 files.
    if (first && line.compare(0, 3, "\xEF\xBB\xBF") == 0)
        line.erase(0, 3);
    // Plain ASCII reads the same in every code page: only other lines need a look.
    if (HasByteAbove127(line) && !IsValidUtf8(line))
        line = Cp1252ToUtf8(line);
    return Status::Line;
}

std::string_view VisibleMark(char c) {
    switch (c) {
    case '\r':
        return "\u23CE";
    case '\n':
        return "\u21B5";
    case '\0':
        return "\u2205";
    default:
        return {};
    }
}

std::string Visible(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (const std::string_view mark = VisibleMark(c); !mark.empty())
            out += mark;
        else if (byte < 0x20)
            out.append(1, '^').append(1, static_cast<char>('@' + byte));
        else if (byte == 0x7F)
            out += "^?";
        else
            out += c;
    }
    return out;
}

namespace {

constexpr char kTempMark[] = ".tmp-";
constexpr std::size_t kTempMarkSize = sizeof kTempMark - 1;
constexpr char kReservedMark[] = ".corvane-save";
constexpr std::size_t kReservedMarkSize = sizeof kReservedMark - 1;

struct FolderAndName {
    std::string folder; // with its final "/", or "./"
    std::string name;
};

FolderAndName Split(const std::string& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return {"./", path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// The longest file name the folder takes.
std::size_t LongestName(int folder) {
    const long most = ::fpathconf(folder, _PC_NAME_MAX);
    return most > 0 ? static_cast<std::size_t>(most) : NAME_MAX;
}

// The name cut so that `room` more bytes fit within the longest name, at a character's start.
std::string CutName(const std::string& name, std::size_t room, std::size_t longest) {
    std::size_t cut = longest > room ? std::min(longest - room, name.size()) : 0;
    while (cut > 0 && cut < name.size() && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    return name.substr(0, cut);
}

// The name of the target's temporaries without their random characters: the target's name and
// ".tmp-", the name cut where that would not fit, so that any name the system takes can be
// written. The random characters keep two long names that begin alike apart.
std::string TempPrefix(const std::string& name, std::size_t longest) {
    return CutName(name, kTempMarkSize + kRandomChars, longest) + kTempMark;
}

// The one name a locked writer gives its temporary. Two long names that begin alike share it:
// their writers take the same lock, so they never use it at the same time.
std::string ReservedName(const std::string& name, std::size_t longest) {
    return '.' + CutName(name, 1 + kReservedMarkSize, longest) + kReservedMark;
}

// A file system that has no unnamed files answers one of these (EISDIR: a system that does not
// know them opens the folder itself).
bool NoUnnamedFiles(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

// Gives an unnamed file a name in the folder: through /proc, which any user may, or else
// through the descriptor itself, which the system may keep for privileged programs. Never over
// a name that is taken.
bool LinkUnnamed(int fd, int folder, const std::string& name) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return true;
    if (errno == EEXIST)
        return false;
    return ::linkat(fd, "", folder, name.c_str(), AT_EMPTY_PATH) == 0;
}

// Removes the name a writer gave its own file, only while it still names that file: nothing is
// removed that this writer cannot prove it made.
void RemoveOwnName(int fd, int folder, const std::string& name) {
    struct stat own {};
    struct stat named {};
    if (::fstat(fd, &own) == 0 &&
        ::fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        own.st_dev == named.st_dev && own.st_ino == named.st_ino)
        ::unlinkat(folder, name.c_str(), 0);
}

// Removes what a killed writer left under the reserved name. The caller holds the folder's
// lock, so no writer is using it now; only what that writer can have left goes: a plain file
// of this user that has no other name.
void RemoveLeftover(int folder, const std::string& reserved) {
    struct stat left {};
    if (::fstatat(folder, reserved.c_str(), &left, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(left.st_mode) && left.st_uid == ::geteuid() && left.st_nlink == 1)
        ::unlinkat(folder, reserved.c_str(), 0);
}

// A file that is there may be replaced when this user may write it and its mode lets someone
// write it: a privileged user may write anything, but a file made read-only was meant to stay.
bool MayReplace(int folder, const std::string& name, const struct stat& file) {
    return Writable(file) && ::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) == 0;
}

// Writes every byte at the offset, or gives false with errno set.
bool WriteAllAt(int fd, const char* bytes, std::size_t size, off_t offset) {
    std::size_t written = 0;
    while (written < size) {
        const ssize_t n =
            ::pwrite(fd, bytes + written, size - written, offset + static_cast<off_t>(written));
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n == 0) {
            errno = EIO;
            return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

// Copies the temporary's bytes over the target's own, keeping its inode: every name of a file
// with several keeps showing it. Room is taken first, so that a full disk fails before the
// file is touched. False with errno set.
bool WriteInPlace(int source, int folder, const std::string& name, const struct stat& target) {
    struct stat own {};
    if (::fstat(source, &own) != 0)
        return false;
    const int fd = ::openat(folder, name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const auto done = [fd](bool ok) {
        const int error = errno;
        const bool closed = ::close(fd) == 0;
        if (!ok)
            errno = error;
        return ok && closed;
    };
    struct stat opened {};
    if (::fstat(fd, &opened) != 0)
        return done(false);
    if (opened.st_dev != target.st_dev || opened.st_ino != target.st_ino) {
        errno = EAGAIN; // another file took the name since it was looked at
        return done(false);
    }
    if (own.st_size > 0 && ::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, own.st_size) != 0 &&
        errno != EOPNOTSUPP)
        return done(false);
    std::vector<char> block(1 << 16);
    for (off_t offset = 0; offset < own.st_size;) {
        const ssize_t n = ::pread(source, block.data(), block.size(), offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return done(false);
        }
        if (!WriteAllAt(fd, block.data(), static_cast<std::size_t>(n), offset))
            return done(false);
        offset += n;
    }
    return done(::ftruncate(fd, own.st_size) == 0 && ::fsync(fd) == 0);
}

} // namespace

AtomicFileWriter::AtomicFileWriter(const std::string& path)
    : ownLock_(std::make_unique<FolderLock>(path)) {
    Open(*ownLock_);
}

AtomicFileWriter::AtomicFileWriter(const FolderLock& lock) {
    Open(lock);
}

void AtomicFileWriter::Open(const FolderLock& lock) {
    if (!lock.MayWrite() || lock.Folder() < 0) {
        Fail(lock.Error() != 0 ? lock.Error() : EBADF);
        return;
    }
    if (lock.Name().empty()) {
        Fail(ELOOP); // the path's links go round and name no file
        return;
    }
    folder_ = lock.Folder();
    locked_ = lock.Held();
    name_ = lock.Name();
    longest_ = LongestName(folder_);
    // The temporary's name would fit, but the rename to this one would fail in the end.
    if (name_.size() > longest_) {
        Fail(ENAMETOOLONG);
        return;
    }
    struct stat previous {};
    const bool there = ::fstatat(folder_, name_.c_str(), &previous, AT_SYMLINK_NOFOLLOW) == 0;
    if (there && S_ISREG(previous.st_mode) && !MayReplace(folder_, name_, previous)) {
        readOnly_ = true;
        Fail(EACCES);
        return;
    }
    const std::string reserved = ReservedName(name_, longest_);
    if (locked_)
        RemoveLeftover(folder_, reserved);
    // Read too: a file with several names is given the temporary's bytes from it.
    int fd = ::openat(folder_, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, kNewFileMode);
    if (fd < 0 && NoUnnamedFiles(errno)) {
        const auto create = [this, &fd](const std::string& name) {
            fd = ::openat(folder_, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC,
                          kNewFileMode);
            return fd >= 0;
        };
        if (!locked_ || !create(reserved))
            TakeUniqueName(TempPrefix(name_, longest_), tempName_, create);
        else
            tempName_ = reserved;
    }
    if (fd < 0) {
        Fail(errno);
        return;
    }
    // The file being replaced keeps its group and permissions, as far as this user may give
    // them; a new one has those the umask gives.
    if (there) {
        if (previous.st_gid != ::getegid() &&
            ::fchown(fd, static_cast<uid_t>(-1), previous.st_gid) != 0) {
            // A group this user is not in: the new file has this user's own.
        }
        ::fchmod(fd, previous.st_mode & 07777);
    }
    file_ = ::fdopen(fd, "wb");
    if (file_ == nullptr) {
        Fail(errno);
        if (!tempName_.empty())
            RemoveOwnName(fd, folder_, tempName_);
        ::close(fd);
        tempName_.clear();
    }
}

AtomicFileWriter::~AtomicFileWriter() {
    if (file_ == nullptr)
        return;
    if (!tempName_.empty())
        RemoveOwnName(::fileno(file_), folder_, tempName_);
    std::fclose(file_); // an unnamed file goes with its last descriptor
}

void AtomicFileWriter::Fail(int error) {
    if (!failed_)
        error_ = error;
    failed_ = true;
}

int AtomicFileWriter::Error() const {
    return error_;
}

bool AtomicFileWriter::ReadOnly() const {
    return readOnly_;
}

bool AtomicFileWriter::IsOpen() const {
    return file_ != nullptr && !failed_;
}

void AtomicFileWriter::Write(std::string_view text) {
    if (file_ == nullptr || failed_)
        return;
    if (!text.empty() && std::fwrite(text.data(), 1, text.size(), file_) != text.size())
        Fail(errno);
}

// Puts the temporary in the target's place: over a file with several names, its bytes into
// that file; else the temporary itself, named first when it has no name yet.
bool AtomicFileWriter::Rename(int fd) {
    struct stat target {};
    if (::fstatat(folder_, name_.c_str(), &target, AT_SYMLINK_NOFOLLOW) == 0 &&
        S_ISREG(target.st_mode) && target.st_nlink > 1)
        return WriteInPlace(fd, folder_, name_, target);
    if (tempName_.empty()) {
        const std::string reserved = ReservedName(name_, longest_);
        if (locked_ && LinkUnnamed(fd, folder_, reserved))
            tempName_ = reserved;
        else if (!TakeUniqueName(TempPrefix(name_, longest_), tempName_,
                                 [this, fd](const std::string& name) {
                                     return LinkUnnamed(fd, folder_, name);
                                 }))
            return false;
    }
    return ::renameat(folder_, tempName_.c_str(), folder_, name_.c_str()) == 0;
}

bool AtomicFileWriter::Commit() {
    if (file_ == nullptr) {
        Fail(error_ != 0 ? error_ : EBADF);
        return false;
    }
    const auto step = [this](bool done) {
        if (!done)
            Fail(errno);
    };
    const int fd = ::fileno(file_);
    if (!failed_)
        step(std::fflush(file_) == 0);
    if (!failed_)
        step(::fsync(fd) == 0);
    if (!failed_)
        step(Rename(fd));
    if (!tempName_.empty())
        RemoveOwnName(fd, folder_, tempName_); // still there only when it was not renamed
    step(std::fclose(file_) == 0);
    file_ = nullptr;
    tempName_.clear();
    if (failed_)
        return false;
    // The rename itself must reach the disk for the new file to survive a crash. A folder
    // that could not be opened for reading cannot be synced: its rename is the system's to
    // keep.
    ::fsync(folder_);
    return true;
}

namespace {

// Opens a regular file with the flags given, creating it when missing, without waiting on a
// pipe; -1 when it cannot be opened, is no regular file, or was made read-only (see
// AtomicFileWriter): a privileged user could write it, but it was meant to stay as it is.
int OpenWritable(const std::string& path, int flags) {
    flags |= O_CLOEXEC | O_NONBLOCK;
    int fd = ::open(path.c_str(), flags);
    const bool created = fd < 0 && errno == ENOENT;
    if (created)
        fd = ::open(path.c_str(), flags | O_CREAT, kNewFileMode);
    if (fd < 0)
        return -1;
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || (!created && !Writable(status))) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

std::FILE* OpenForWriting(const std::string& path, WriteMode mode) {
    const int append = mode == WriteMode::Append ? O_APPEND : 0;
    // Without blocking: opening a pipe for writing would otherwise wait for a reader.
    const int fd = OpenWritable(path, O_WRONLY | append);
    if (fd < 0)
        return nullptr;
    const int flags = ::fcntl(fd, F_GETFL);
    // Emptied only once it is known to be a file.
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0 ||
        (mode == WriteMode::Replace && ::ftruncate(fd, 0) != 0)) {
        ::close(fd);
        return nullptr;
    }
    std::FILE* file = ::fdopen(fd, mode == WriteMode::Append ? "ab" : "wb");
    if (file == nullptr)
        ::close(fd);
    return file;
}

namespace {

// Opens a regular file for appending (created when missing) without waiting on a pipe; -1 when
// it cannot be opened or is no regular file. Read access too when asked, to look at its end.
int OpenForAppending(const std::string& path, bool readToo) {
    return OpenWritable(path, (readToo ? O_RDWR : O_WRONLY) | O_APPEND);
}

// Writes every byte at the end of the file, or cuts the file back to the length it had: a
// full disk must not leave a piece of the text for the next one to be glued to.
bool AppendWhole(int fd, std::string_view text) {
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        return false;
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
        } else if (n == 0 || errno != EINTR) {
            if (written > 0 && ::ftruncate(fd, status.st_size) != 0) {
                // The piece stays; lines appended next start on a line of their own.
            }
            return false;
        }
    }
    return true;
}

// True when the file ends inside a line: its last byte is not a line end.
bool EndsInsideALine(int fd) {
    struct stat status {};
    if (::fstat(fd, &status) != 0 || status.st_size == 0)
        return false;
    char last = '\n';
    return ::pread(fd, &last, 1, status.st_size - 1) == 1 && last != '\n';
}

} // namespace

bool AppendToFile(const std::string& path, std::string_view text) {
    const int fd = OpenForAppending(path, false);
    if (fd < 0)
        return false;
    const bool ok = AppendWhole(fd, text);
    return ::close(fd) == 0 && ok;
}

bool AppendLines(const std::string& path, std::string_view lines) {
    const int fd = OpenForAppending(path, true);
    if (fd < 0)
        return false;
    // One write, the line end a cut last line lacks included.
    std::string text;
    text.reserve(lines.size() + 1);
    if (!lines.empty() && EndsInsideALine(fd))
        text.push_back('\n');
    text.append(lines);
    const bool ok = AppendWhole(fd, text);
    return ::close(fd) == 0 && ok;
}

namespace {

// Writes every byte, going on after a write cut short.
bool WriteAll(int fd, std::string_view bytes) {
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n > 0)
            written += static_cast<std::size_t>(n);
        else if (n == 0 || errno != EINTR)
            return false;
    }
    return true;
}

// A new file for CreateCopy and CreateCopyOfFile, with at most the given permissions.
int CreateNew(const std::string& path, unsigned mode) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                  static_cast<mode_t>(mode & kNewFileMode));
}

// Syncs and closes the copy; removes it when anything failed.
bool FinishCopy(int fd, const std::string& path, bool ok) {
    ok = ::fsync(fd) == 0 && ok;
    ok = ::close(fd) == 0 && ok;
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

} // namespace

bool CreateCopy(const std::string& path, std::string_view bytes, unsigned mode) {
    const int fd = CreateNew(path, mode);
    if (fd < 0)
        return false;
    return FinishCopy(fd, path, WriteAll(fd, bytes));
}

bool CreateCopyOfFile(const std::string& from, const std::string& path, unsigned mode,
                      const FileFingerprint& expected) {
    const FileDescriptor source(OpenRegularFile(from));
    if (source.Get() < 0)
        return false;
    const int fd = CreateNew(path, mode);
    if (fd < 0)
        return false;
    FingerprintBuilder copied;
    std::vector<char> block(1 << 16);
    bool ok = true;
    while (ok) {
        const ssize_t n = ::read(source.Get(), block.data(), block.size());
        if (n == 0)
            break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        const std::string_view bytes(block.data(), static_cast<std::size_t>(n));
        copied.Add(bytes);
        ok = WriteAll(fd, bytes);
    }
    return FinishCopy(fd, path, ok && copied.Result().Matches(expected));
}

bool FileFingerprint::Matches(const FileFingerprint& other) const {
    if (state != other.state || state == State::Unreadable)
        return false;
    return state == State::Missing || (size == other.size && hash == other.hash);
}

// The hash's state lives outside the header, so that the library's header stays this file's.
struct FingerprintBuilder::State {
    struct Free {
        void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
    };
    std::unique_ptr<XXH3_state_t, Free> xxh{XXH3_createState()};
};

FingerprintBuilder::FingerprintBuilder() : state_(std::make_unique<State>()) {
    if (state_->xxh == nullptr || XXH3_128bits_reset(state_->xxh.get()) != XXH_OK)
        throw std::bad_alloc();
}

FingerprintBuilder::~FingerprintBuilder() = default;

void FingerprintBuilder::Add(std::string_view bytes) {
    size_ += bytes.size();
    XXH3_128bits_update(state_->xxh.get(), bytes.data(), bytes.size());
}

FileFingerprint FingerprintBuilder::Result() const {
    // The digest leaves the state as it was: a reader may go on adding blocks.
    const XXH128_hash_t digest = XXH3_128bits_digest(state_->xxh.get());
    FileFingerprint fingerprint;
    fingerprint.state = FileFingerprint::State::Present;
    fingerprint.size = size_;
    fingerprint.hash = {digest.low64, digest.high64};
    return fingerprint;
}

FileFingerprint FingerprintOf(std::string_view bytes) {
    FingerprintBuilder builder;
    builder.Add(bytes);
    return builder.Result();
}

FileFingerprint FingerprintOfFile(const std::string& path) {
    return FingerprintOfFileAt(AT_FDCWD, path);
}

FileFingerprint FingerprintOfFileAt(int folder, const std::string& name) {
    // Block by block: a file's fingerprint never costs its size in memory.
    FingerprintBuilder builder;
    const int error = ReadBlocksAt(
        folder, name, [](off_t) {}, [&builder](std::string_view block) { builder.Add(block); });
    if (error == ENOENT)
        return {};
    if (error != 0)
        return {FileFingerprint::State::Unreadable};
    return builder.Result();
}

std::optional<FileIdentity> IdentityOf(const std::string& path) {
    const std::string target = FollowLinks(path);
    if (target.empty())
        return std::nullopt;
    const FolderAndName parts = Split(target);
    struct stat folder {};
    if (::stat(parts.folder.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(folder.st_dev),
                        static_cast<std::uint64_t>(folder.st_ino), parts.name};
}

std::optional<FileIdentity> IdentityAt(int folder, const std::string& name) {
    struct stat info {};
    if (::fstat(folder, &info) != 0 || !S_ISDIR(info.st_mode))
        return std::nullopt;
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev),
                        static_cast<std::uint64_t>(info.st_ino), name};
}

} // namespace platform
