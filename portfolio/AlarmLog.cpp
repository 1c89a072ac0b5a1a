#include "portfolio/AlarmLog.h"

#include "platform/DateText.h"
#include "platform/FileLock.h"
#include "platform/LockBudget.h"
#include "platform/TextFile.h"
#include "portfolio/CvFileFields.h"

#include <array>
#include <filesystem>
#include <limits>
#include <map>
#include <optional>
#include <system_error>

namespace alarmlog {

namespace {

// Lines of any length: the viewer writes back every line it does not delete, and a line it
// could not take whole would be lost at the rewrite.
constexpr std::size_t kAnyLength = std::numeric_limits<std::size_t>::max() - 1;

// A line of the log with its end. The reader ends a line at a CR as at a LF, so no line it
// gives holds one.
std::string AvecFin(const std::string& ligne) {
    return ligne + '\n';
}

// Takes one of the key off the counts; false when none is left.
bool Retire(std::map<std::string, int>& comptes, const std::string& cle) {
    const auto trouvee = comptes.find(cle);
    if (trouvee == comptes.end() || trouvee->second == 0)
        return false;
    --trouvee->second;
    return true;
}

} // namespace

bool ReadLine(const std::string& ligne, SLogs& entree) {
    entree = SLogs{};
    entree.Ligne = ligne;
    std::array<std::string_view, 6> pieces;
    std::string_view reste(ligne);
    for (auto& piece : pieces) {
        const std::size_t barre = reste.find('|');
        if (barre == std::string_view::npos) {
            entree.Lisible = false;
            return false;
        }
        piece = reste.substr(0, barre);
        reste.remove_prefix(barre + 1);
    }
    double date = 0.0;
    double heure = 0.0;
    if (!platform::TryStrToDate(pieces[1], date) || !platform::TryStrToTime(pieces[2], heure)) {
        entree.Lisible = false;
        return false;
    }
    entree.Sens = !pieces[0].empty() && pieces[0].front() == 'A';
    entree.Date = date;
    entree.Heure = heure;
    entree.Sicovam = pieces[3];
    entree.Libelle = pieces[4];
    entree.Texte = pieces[5];
    entree.Suite = reste;
    return true;
}

std::string WriteLine(const SLogs& entree) {
    if (!entree.Lisible)
        return AvecFin(entree.Ligne);
    std::string ligne(1, entree.Sens ? 'A' : 'V');
    ligne += '|' + platform::DateToStrFull(entree.Date) + '|' + platform::TimeToStr(entree.Heure) +
             '|' + entree.Sicovam + '|' + entree.Libelle + '|' + entree.Texte + '|' +
             (entree.Suite.empty() ? std::string("*") : entree.Suite);
    return AvecFin(ligne);
}

std::string FiredLine(bool achat, platform::TDateTime quand, std::string_view code,
                      std::string_view libelle, std::string_view phrase) {
    std::string debut(1, achat ? 'A' : 'V');
    debut += '|' + platform::DateToStrFull(quand) + '|' + platform::TimeToStr(quand) + '|';
    std::string sicovam = cvfile::CleanText(code);
    cvfile::CutUtf8(sicovam, cvfile::kMaxCode);
    debut += sicovam + '|';
    const std::string fin = '|' + cvfile::CleanText(phrase) + "|*";
    std::string nom = cvfile::CleanText(libelle);
    const std::size_t fixe = debut.size() + fin.size();
    cvfile::CutUtf8(nom, fixe < cvfile::kMaxWrittenLine ? cvfile::kMaxWrittenLine - fixe : 0);
    return debut + nom + fin;
}

Contenu Read(const std::string& chemin) {
    Contenu contenu;
    platform::LineReader lecteur(chemin, kAnyLength);
    if (!lecteur.IsOpen()) {
        contenu.Raison = platform::UnfitReason(chemin);
        std::error_code ignore;
        if (contenu.Raison.empty() && std::filesystem::exists(chemin, ignore))
            contenu.Raison = "il ne peut pas être ouvert";
        return contenu;
    }
    std::string ligne;
    while (lecteur.Read(ligne) == platform::LineReader::Status::Line) {
        if (ligne.find_first_not_of(" \t") == std::string::npos)
            continue;
        SLogs entree;
        ReadLine(ligne, entree);
        contenu.Entrees.push_back(std::move(entree));
    }
    if (lecteur.Failed()) {
        // Half a log is not the log: nothing is shown that a rewrite would then cut short.
        contenu.Entrees.clear();
        contenu.Raison = "erreur de lecture";
    }
    return contenu;
}

bool Append(const std::string& chemin, const std::vector<std::string>& lignes,
            platform::LockBudget& budget) {
    if (chemin.empty())
        return lignes.empty();
    // Creating the log appends nothing that a rewrite could lose: no lock is needed for it.
    if (lignes.empty())
        return platform::AppendLines(chemin, {});
    std::string texte;
    for (const std::string& ligne : lignes)
        texte += ligne + '\n';
    // The log viewer rewrites the log under the same lock: a line appended meanwhile would go
    // to the file it replaces.
    std::optional<platform::FolderLock> verrou;
    budget.Take(verrou, chemin);
    return verrou->MayWrite() && platform::AppendLines(chemin, texte);
}

Reecriture Rewrite(const std::string& chemin, const std::vector<SLogs>& lues,
                   const std::set<std::size_t>& supprimees) {
    // The lines the viewer knows, by the form it writes them in, counted: two identical
    // firings are two entries.
    std::map<std::string, int> aRetirer;
    std::map<std::string, int> aGarder;
    for (std::size_t i = 0; i < lues.size(); ++i)
        ++(supprimees.count(i) != 0 ? aRetirer : aGarder)[WriteLine(lues[i])];

    Reecriture resultat;
    // Alarm checks append under the same lock: none can fall between the reading and the
    // replacement of the log.
    const platform::FolderLock verrou(chemin);
    if (!verrou.MayWrite()) {
        resultat.Fichier = platform::Ecriture::Echouee(platform::FolderLockFailure(verrou));
        return resultat;
    }
    const Contenu maintenant = Read(chemin);
    if (!maintenant.Raison.empty()) {
        // What took the log's place since the opening is not replaced.
        resultat.Fichier = platform::Ecriture::Echouee(maintenant.Raison);
        return resultat;
    }
    std::string texte;
    for (const SLogs& entree : maintenant.Entrees) {
        const std::string forme = WriteLine(entree);
        if (Retire(aRetirer, forme))
            continue;
        if (Retire(aGarder, forme)) {
            texte += forme;
            continue;
        }
        // Logged since the viewer read the log: kept as it was written.
        texte += AvecFin(entree.Ligne);
        resultat.Nouvelles = true;
    }
    platform::AtomicFileWriter fichier(verrou);
    if (fichier.ReadOnly()) {
        resultat.Fichier = platform::Ecriture::Protegee("il est en lecture seule");
        return resultat;
    }
    if (fichier.IsOpen())
        fichier.Write(texte);
    if (fichier.IsOpen() && fichier.Commit())
        resultat.Fichier = platform::Ecriture::Faite();
    return resultat;
}

} // namespace alarmlog
