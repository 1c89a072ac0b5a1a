// The quote-site list reader (servers.lst) of the options dialog on arbitrary files. A site
// is kept for every line, up to the dialog's number of sites, so that a site's index is its
// line's; every depth is a digit's. The sites written back
// as a list read again into the very same sites.

#include "fuzz/FuzzSupport.h"

#include "portfolio/QuoteSites.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The most characters of a line of the site list, its end excluded.
constexpr std::size_t kLineMax = 253;

// The most lines the file can hold: LF, CR LF and a CR alone end one. In a file in UTF-16
// or UTF-32 each line end holds such a byte too, so the count is never below the lines the
// reader decodes.
std::size_t LineCount(std::string_view text) {
    std::size_t lines = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        lines +=
            text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    const bool ended = !text.empty() && (text.back() == '\n' || text.back() == '\r');
    return lines + (text.empty() || ended ? 0 : 1);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzzsupport::Folder folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string path = folder.File("servers.lst");
    fuzzsupport::WriteAll(path, text);

    // Whatever stood in the list before is replaced.
    std::vector<TQuoteSite> sites(3, TQuoteSite{"ancien", 2});
    fuzzsupport::Check(ReadQuoteSites(path, sites), "an existing site list does not open");
    fuzzsupport::Check(sites.size() <= kQuoteSitesMax, "more sites than the dialog keeps");
    fuzzsupport::Check(sites.size() <= LineCount(text), "more sites than lines");
    std::string written;
    std::vector<TQuoteSite> expected;
    for (const TQuoteSite& site : sites) {
        fuzzsupport::Check(site.Type >= 0 && site.Type <= 9, "a depth that no digit gives");
        fuzzsupport::Check(site.Nom.find('\n') == std::string::npos, "a name holds a line break");
        std::string line = static_cast<char>('0' + site.Type) + site.Nom;
        // A line the reader would not take whole comes back as a nameless site. A NUL is no
        // text: NULs every other byte at the file's head would make it read as UTF-16.
        const bool fits = line.size() <= kLineMax && line.find('\r') == std::string::npos &&
                          line.find('\0') == std::string::npos;
        expected.push_back(fits ? site : TQuoteSite{});
        written += (fits ? line : std::string("0")) + '\n';
    }

    const std::string copy = folder.File("copy.lst");
    fuzzsupport::WriteAll(copy, written);
    std::vector<TQuoteSite> reread;
    fuzzsupport::Check(ReadQuoteSites(copy, reread), "a written site list does not open");
    fuzzsupport::Check(reread.size() == expected.size(), "a written list has other sites");
    for (std::size_t i = 0; i < expected.size(); ++i)
        fuzzsupport::Check(reread[i].Nom == expected[i].Nom && reread[i].Type == expected[i].Type,
                           "a site changes through its list");
    return 0;
}
