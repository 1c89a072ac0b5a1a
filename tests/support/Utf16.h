#pragma once

// A text as an editor saves it in UTF-16 (little-endian, with its byte-order mark): the form of a
// file that every reader of the program must read as it reads the same text in bytes.

#include <string>

inline std::string Utf16Le(const std::string& ascii) {
    std::string bytes = "\xFF\xFE";
    for (const char c : ascii)
        bytes += std::string{c, '\0'};
    return bytes;
}
