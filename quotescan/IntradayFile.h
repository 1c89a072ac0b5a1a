#pragma once

#include "quotescan/AskWeb.h"

#include <cstdint>
#include <string>

namespace quotescan {

// The intraday file of a security: a line with the quote's date, then one line "price time"
// per point (price in cents, time as hours x 100 + minutes). The points are gathered while the
// page is read and the file is replaced only once the page has read whole, all of it or
// nothing: a page that breaks half-way, or a program stopped while it writes, leaves the
// previous file as it was, and a reader sees the points of one refresh, never a mix of two.
class IntradayFile {
public:
    // Takes the date line from the request's Infos.Date now, before any point is read.
    explicit IntradayFile(const AskWeb& ask);

    void AddPoint(std::int32_t price, std::int32_t time);
    // Replaces the file that the request's Fichier names with the date line and the points
    // added. False, the file left as it was, when the path is not terminated within its field,
    // what stands at the path is no regular file, the folder cannot be locked, or the file
    // cannot be written whole.
    bool Write() const;

private:
    const AskWeb& ask_;
    std::string text_;
};

} // namespace quotescan
