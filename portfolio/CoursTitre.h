#pragma once

// The last quote of a security as the document holds and stores it. The quote-page library
// hands out a record of its own with the same fields; the program converts it where it calls
// the library, so that a change on the library's side never reaches the document.

#include <cstdint>

// One quote of one security, or one day of history. All zero: nothing was read.
struct CoursTitre {
    std::int32_t Cours = 0;     // last price, cents
    std::int32_t Bas = 0;       // low of the day, cents
    std::int32_t Haut = 0;      // high of the day, cents
    std::int32_t Ouverture = 0; // opening price, cents
    std::int32_t Volume = 0;    // shares traded
    float Variation = 0.0f;     // change of the day in percent
    double Date = 0.0;          // day number
    double Heure = 0.0;         // time of day (fraction)
};
