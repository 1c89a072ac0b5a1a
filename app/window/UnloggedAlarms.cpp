#include "window/UnloggedAlarms.h"

#include "portfolio/Cv.h"

bool CheckKeepingUnlogged(TCorv& doc, const std::function<bool()>& check, UnloggedAlarms& kept) {
    // Taken from the document at once: a refresh walk may lose the document before it reports.
    const std::string journal = TCorv::LogPath(doc.Fichier());
    const auto garder = [&] {
        std::vector<std::string> lignes = doc.PrendAlarmesNonJournalisees();
        for (std::string& ligne : lignes)
            kept.emplace_back(journal, std::move(ligne));
        return !lignes.empty();
    };
    bool declenchee = false;
    try {
        declenchee = check();
    } catch (...) {
        garder();
        throw;
    }
    return !garder() && declenchee;
}
