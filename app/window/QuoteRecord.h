#pragma once

// The quote-page library answers in its own record; the document keeps a record of its own so
// that the library's header reaches only the code that calls it. Every quote and every history
// day read from the library goes through CoursDuSite.

#include "portfolio/CoursTitre.h"
#include "quotescan/AskWeb.h"

// The two records hold the same fields: one added to either must be carried over here.
static_assert(sizeof(CoursTitre) == sizeof(InfosCours));

inline CoursTitre CoursDuSite(const InfosCours& lu) {
    return CoursTitre{.Cours = lu.Cours,
                      .Bas = lu.Bas,
                      .Haut = lu.Haut,
                      .Ouverture = lu.Ouverture,
                      .Volume = lu.Volume,
                      .Variation = lu.Variation,
                      .Date = lu.Date,
                      .Heure = lu.Heure};
}
