#pragma once

// The alarm log beside a portfolio (".cvl"): one line per fired alarm,
// "S|dd/mm/yyyy|hh:nn:ss|code|label|sentence|*", S being "A" for a buy signal and "V" for a
// sell signal. Its reader and its writers live here together: the alarm check appends to it,
// the log viewer shows what the reader returns and rewrites it without what the user deleted.

#include "platform/DateTime.h"
#include "platform/Ecriture.h"

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class LockBudget;
}

// One entry of the log.
struct SLogs {
    bool Sens = false; // true: buy signal ("A"); false: sell signal
    double Date = 0.0;
    double Heure = 0.0; // time of day
    std::string Sicovam;
    std::string Libelle;
    std::string Texte;
    // What the line holds after its sixth field, written back as it was ("*" as a rule).
    std::string Suite;
    // A line whose fields do not read is shown and written back as it was, so that nothing
    // the user did not delete leaves the log.
    bool Lisible = true;
    std::string Ligne; // the line as read, in UTF-8, without its end
};

namespace alarmlog {

// One line of the log (without its end) into an entry; false, with the line kept in Ligne,
// when it lacks a separator or its date or time does not read.
bool ReadLine(const std::string& ligne, SLogs& entree);
// The line an entry is written back as, line end included: dates and times in the two fixed
// forms, a line that does not read as it was.
std::string WriteLine(const SLogs& entree);
// The line of an alarm that fires at quand, without its end. The fields are cleaned as the
// portfolio writer cleans its own, and an over-long label is shortened rather than losing the
// whole entry.
std::string FiredLine(bool achat, platform::TDateTime quand, std::string_view code,
                      std::string_view libelle, std::string_view phrase);

// The entries of a log, one per line that is not blank, in file order. A missing log holds
// none; anything there that is no readable file (a folder, a pipe) gives its reason and no
// entry, without ever waiting on it.
struct Contenu {
    std::vector<SLogs> Entrees;
    std::string Raison;
};
Contenu Read(const std::string& chemin);

// Appends the lines (without their ends) of the alarms a check fired, all of them or none,
// under the folder's lock as the budget allows it. A check that fired nothing takes no lock:
// the log is only created when missing. False when the lines did not reach the log (also for
// a document never saved, whose log path is empty).
bool Append(const std::string& chemin, const std::vector<std::string>& lignes,
            platform::LockBudget& budget);

// Rewrites the log as it now stands without the entries deleted in one viewer: lues are the
// entries that viewer read, supprimees the indexes of those the user deleted. What another
// viewer deleted stays out, and what was appended since stays in. The lock is held only while
// the log is read and replaced.
struct Reecriture {
    platform::Ecriture Fichier;
    bool Nouvelles = false; // the log holds entries logged after the viewer read it
};
Reecriture Rewrite(const std::string& chemin, const std::vector<SLogs>& lues,
                   const std::set<std::size_t>& supprimees);

} // namespace alarmlog
