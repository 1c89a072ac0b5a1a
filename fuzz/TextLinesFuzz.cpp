// The text-file line reader that every file of the program goes through, on arbitrary
// files. The first byte sets the longest line allowed; the rest is the file. The reader must
// give exactly the lines the file holds: split at LF, CR LF or a CR alone, a line over the
// limit reported as too long and skipped whole, the byte order mark of the first line
// dropped, and every line it returns in valid UTF-8 (the bytes themselves when they are UTF-8
// already). A file in UTF-16 or UTF-32 (a byte order mark, or NULs every other byte of its
// head) is decoded first, a unit that is no character giving U+FFFD.

#include "fuzz/FuzzSupport.h"

#include "platform/TextFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using platform::LineReader;

struct Expected {
    LineReader::Status status = LineReader::Status::Line;
    std::string bytes; // before the conversion to UTF-8
};

void PutUtf8(std::string& out, char32_t cp) {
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

// The unit size (0 for a file of bytes) and byte order the file's head tells, and how many
// bytes of mark to skip.
struct Wide {
    std::size_t unit = 0;
    bool big = false;
    std::size_t mark = 0;
};

Wide WideOf(std::string_view text) {
    using namespace std::string_view_literals;
    if (text.starts_with("\xFF\xFE\0\0"sv))
        return {4, false, 4};
    if (text.starts_with("\0\0\xFE\xFF"sv))
        return {4, true, 4};
    if (text.starts_with("\xFF\xFE"sv))
        return {2, false, 2};
    if (text.starts_with("\xFE\xFF"sv))
        return {2, true, 2};
    // The first two units: the character's byte alone is not NUL.
    const auto nuls = [&](std::size_t unit, bool big) {
        if (text.size() < 2 * unit)
            return false;
        for (std::size_t i = 0; i < 2 * unit; ++i) {
            const bool low = big ? i % unit == unit - 1 : i % unit == 0;
            if ((text[i] != '\0') != low)
                return false;
        }
        return true;
    };
    for (const Wide wide :
         {Wide{4, false, 0}, Wide{4, true, 0}, Wide{2, false, 0}, Wide{2, true, 0}})
        if (nuls(wide.unit, wide.big))
            return wide;
    return {};
}

std::string Decode(std::string_view text, const Wide& wide) {
    std::string out;
    text.remove_prefix(wide.mark);
    char32_t high = 0;
    std::size_t i = 0;
    for (; i + wide.unit <= text.size(); i += wide.unit) {
        char32_t v = 0;
        for (std::size_t k = 0; k < wide.unit; ++k) {
            const auto byte =
                static_cast<unsigned char>(text[i + (wide.big ? k : wide.unit - 1 - k)]);
            v = (v << 8) | byte;
        }
        if (wide.unit == 4) {
            PutUtf8(out, v > 0x10FFFF || (v >= 0xD800 && v <= 0xDFFF) ? 0xFFFD : v);
            continue;
        }
        if (high != 0) {
            if (v >= 0xDC00 && v <= 0xDFFF) {
                PutUtf8(out, 0x10000 + ((high - 0xD800) << 10) + (v - 0xDC00));
                high = 0;
                continue;
            }
            PutUtf8(out, 0xFFFD);
            high = 0;
        }
        if (v >= 0xD800 && v <= 0xDBFF)
            high = v;
        else
            PutUtf8(out, v >= 0xDC00 && v <= 0xDFFF ? 0xFFFD : v);
    }
    // A file that ends inside a character: one U+FFFD for what is left.
    if (high != 0 || i < text.size())
        PutUtf8(out, 0xFFFD);
    return out;
}

// The lines of the file as the reader's rule states them, written out separately.
std::vector<Expected> Split(std::string_view text, std::size_t maxLength) {
    std::vector<Expected> lines;
    bool first = true;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, end);
        std::size_t taken = end == std::string_view::npos ? text.size() : end + 1;
        if (end != std::string_view::npos && text[end] == '\r' && end + 1 < text.size() &&
            text[end + 1] == '\n')
            ++taken;
        text.remove_prefix(taken);
        Expected e;
        if (line.size() > maxLength) {
            e.status = LineReader::Status::TooLong;
        } else {
            if (first && line.substr(0, 3) == "\xEF\xBB\xBF")
                line.remove_prefix(3);
            e.bytes = line;
        }
        first = false;
        lines.push_back(std::move(e));
    }
    return lines;
}

// Strict UTF-8, decoded here rather than trusted to the code under test: no overlong form,
// no surrogate, nothing above U+10FFFF.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t length = c < 0x80       ? 1
                                   : c >> 5 == 6  ? 2
                                   : c >> 4 == 14 ? 3
                                   : c >> 3 == 30 ? 4
                                                  : 0;
        if (length == 0 || i + length > text.size())
            return false;
        char32_t cp = length == 1 ? c : c & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const unsigned char next = static_cast<unsigned char>(text[i + k]);
            if (next >> 6 != 2)
                return false;
            cp = (cp << 6) | (next & 0x3F);
        }
        const char32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Each byte below 0x80 stands alone in UTF-8, whatever the line was converted from.
bool SameAscii(std::string_view original, std::string_view converted) {
    std::string a;
    std::string b;
    for (const char c : original)
        if (static_cast<unsigned char>(c) < 0x80)
            a += c;
    for (const char c : converted)
        if (static_cast<unsigned char>(c) < 0x80)
            b += c;
    return a == b;
}

struct Setup {
    fuzzsupport::Folder folder;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Setup setup;
    if (size < 1)
        return 0;
    const std::size_t maxLength = data[0];
    const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string path = setup.folder.File("lines.txt");
    fuzzsupport::WriteAll(path, text);

    const Wide wide = WideOf(text);
    const std::string decoded = wide.unit != 0 ? Decode(text, wide) : std::string(text);
    const std::vector<Expected> expected = Split(decoded, maxLength);
    LineReader reader(path, maxLength);
    fuzzsupport::Check(reader.IsOpen(), "an existing file does not open");
    std::string line;
    for (const Expected& e : expected) {
        const LineReader::Status status = reader.Read(line);
        fuzzsupport::Check(status == e.status, "a line is read with the wrong status");
        if (status == LineReader::Status::TooLong) {
            fuzzsupport::Check(line.empty(), "a line too long is returned");
            continue;
        }
        fuzzsupport::Check(IsUtf8(line), "a line read is not valid UTF-8");
        fuzzsupport::Check(SameAscii(e.bytes, line), "a line's plain characters changed");
        if (IsUtf8(e.bytes))
            fuzzsupport::Check(line == e.bytes, "a UTF-8 line is not returned as it is");
    }
    fuzzsupport::Check(reader.Read(line) == LineReader::Status::End, "a line past the last");
    fuzzsupport::Check(reader.Read(line) == LineReader::Status::End, "reading goes on after End");
    fuzzsupport::Check(!reader.Failed(), "reading a plain file fails");
    return 0;
}
