// The gate of the document's figures. The document keeps its sums and totals in 32-bit cents
// and counts, and the computations wrap them as the fields would: a file can hold a position
// beyond them, which is shown as the fields hold it. What the program itself changes must not
// bring a sum there: each change is judged by the sums it takes from held exactly to beyond.

#include "portfolio/Cv.h"
#include "portfolio/PositionArith.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace position_arith;

static_assert(TotauxExacts::kNombre == kTotauxDesTitres);
static_assert(kTotaux <= 8 * sizeof(MasqueSommes));

namespace {

constexpr char kLimites[] = "2 147 483 647 titres et 21 474 836,47 € par total";

const char* NomDe(Somme somme) {
    switch (somme) {
    case Somme::NbInPort:
        return "quantité en portefeuille";
    case Somme::ARealBrut:
        return "achats bruts";
    case Somme::ARealNet:
        return "achats nets";
    case Somme::VRealBrut:
        return "ventes brutes";
    case Somme::VRealNet:
        return "ventes nettes";
    case Somme::AchRMBrut:
        return "achats au R.M bruts";
    case Somme::VenRMBrut:
        return "ventes au R.M brutes";
    case Somme::AchRMNet:
        return "achats au R.M nets";
    case Somme::VenRMNet:
        return "ventes au R.M nettes";
    case Somme::CoutBrut:
        return "coût brut";
    case Somme::CoutNet:
        return "coût net";
    case Somme::ValorBrut:
        return "valorisation brute";
    case Somme::ValorNet:
        return "valorisation nette";
    case Somme::ValorBrutAct:
        return "valorisation brute courante";
    case Somme::ValorNetAct:
        return "évaluation des titres";
    case Somme::RealNetRM:
        return "position en liquidation";
    case Somme::RealNetTOT:
        return "position actuelle";
    case Somme::TotFrais:
        return "frais";
    case Somme::PlValBrut:
        return "+/- values réalisées brutes";
    case Somme::PlValNet:
        return "+/- values réalisées nettes";
    case Somme::PlValLatBrut:
        return "+/- values latentes brutes";
    case Somme::PlValLatNet:
        return "+/- values latentes nettes";
    case Somme::PlValLatNetSRD:
        return "+/- values latentes nettes S.R.D";
    case Somme::Cash:
        return "solde cash";
    case Somme::CashLiq:
        return "solde cash en liquidation";
    case Somme::NbAchat:
        return "quantité achetée";
    case Somme::NbVentes:
        return "quantité vendue";
    case Somme::Regle:
        return "quantité réglée";
    }
    return "";
}

// The names of the sums of bits, in the order of Somme, separated by commas.
std::string Noms(MasqueSommes bits) {
    std::string noms;
    for (unsigned i = 0; i <= static_cast<unsigned>(Somme::Regle); ++i) {
        const Somme somme = static_cast<Somme>(i);
        if ((bits & Bit(somme)) == 0)
            continue;
        if (!noms.empty())
            noms += ", ";
        noms += NomDe(somme);
    }
    return noms;
}

// The first sum of bits, in the order of Somme.
Somme Premiere(MasqueSommes bits) {
    unsigned i = 0;
    while ((bits & Bit(static_cast<Somme>(i))) == 0)
        ++i;
    return static_cast<Somme>(i);
}

// Adds (sens 1) or takes away (sens -1) a security's contribution from the totals. A template
// because the contribution's type is private to the document.
template <typename Apport> void Compte(TotauxExacts& totaux, const Apport& apport, int sens) {
    for (std::size_t i = 0; i < TotauxExacts::kNombre; ++i) {
        totaux.Sommes[i] += sens * std::int64_t{apport.Sommes[i]};
        if ((apport.HorsLimite & Bit(static_cast<Somme>(i))) != 0)
            totaux.TitresHorsLimite[i] += sens;
    }
}

bool MemeBareme(const std::vector<std::optional<TrancheFrais>>& garde, const ListeTranches& liste) {
    return std::equal(garde.begin(), garde.end(), liste.begin(), liste.end(),
                      [](const std::optional<TrancheFrais>& g, const auto& tranche) {
                          return tranche ? g == *tranche : !g;
                      });
}

std::int64_t Solde(const std::vector<std::unique_ptr<Mvt>>& mouvements) {
    std::int64_t solde = 0;
    for (const auto& mvt : mouvements)
        solde += EffetSurCash(*mvt);
    return solde;
}

// The totals that cannot be shown exactly: a total beyond the fields, or one that adds up a
// security's sum already beyond. The cash is the securities' cash effect and the movements'
// balance added exactly (ComputeTotals), whatever the total of the cash effect itself.
MasqueSommes HorsLimite(const TotauxExacts& totaux) {
    MasqueSommes bits = 0;
    const auto inexact = [&totaux](Somme somme) {
        return totaux.TitresHorsLimite[static_cast<std::size_t>(somme)] > 0;
    };
    const auto somme = [&totaux](Somme s) { return totaux.Sommes[static_cast<std::size_t>(s)]; };
    for (std::size_t i = 0; i < TotauxExacts::kNombre; ++i) {
        const Somme total = static_cast<Somme>(i);
        if (inexact(total) || !Fits32(Wide{somme(total)}))
            bits |= Bit(total);
    }
    const std::int64_t cash = somme(Somme::RealNetTOT) + totaux.Solde;
    if (inexact(Somme::RealNetTOT) || !Fits32(Wide{cash}))
        bits |= Bit(Somme::Cash);
    if (inexact(Somme::RealNetTOT) || inexact(Somme::RealNetRM) ||
        !Fits32(Wide{cash + somme(Somme::RealNetRM)}))
        bits |= Bit(Somme::CashLiq);
    return bits;
}

// The refusal of the first total that a change takes beyond the fields; empty when none.
Refus TotalRefuse(MasqueSommes avant, MasqueSommes apres) {
    const MasqueSommes nouveaux = apres & ~avant;
    if (nouveaux == 0)
        return {};
    return std::string("Le total « ") + NomDe(Premiere(nouveaux)) +
           " » du portefeuille dépasserait ce que le portefeuille peut tenir : " + kLimites +
           ". Rien n'a été changé.";
}

} // namespace

Refus TCorv::Depassement(const Valeurs& titre) {
    return "Le titre « " + titre.Libelle + " » (" + titre.Code +
           ") dépasserait ce que le portefeuille peut tenir : " + kLimites +
           " (achats, ventes, frais, valorisations, +/- values). Rien n'a été changé.";
}

TCorv::Apport TCorv::ApportDe(const BilanTitre& b, std::uint32_t horsLimite) {
    // In the order of Somme, which is the order of the totals.
    return {.Sommes = {b.NbInPort,     b.ARealBrut,    b.ARealNet,      b.VRealBrut,
                       b.VRealNet,     b.AchRMBrut,    b.VenRMBrut,     b.AchRMNet,
                       b.VenRMNet,     b.CoutBrut,     b.CoutNet,       b.ValorBrut,
                       b.ValorNet,     b.ValorBrutAct, b.ValorNetAct,   b.RealNetRM,
                       b.RealNetTOT,   b.TotFrais,     b.PlValBrut,     b.PlValNet,
                       b.PlValLatBrut, b.PlValLatNet,  b.PlValLatNetSRD},
            .HorsLimite = horsLimite};
}

TCorv::Apport TCorv::ApportDe(const Valeurs& titre) const {
    BilanTitre b;
    const MasqueSommes horsLimite = SommesHorsLimite(titre, &b);
    return ApportDe(b, horsLimite);
}

std::array<std::vector<std::optional<TrancheFrais>>, 3> TCorv::Baremes() const {
    std::array<std::vector<std::optional<TrancheFrais>>, 3> baremes;
    const ListeTranches* listes[] = {&etat_.TranchesSRD, &etat_.TranchesFrais1,
                                     &etat_.TranchesFrais2};
    for (std::size_t i = 0; i < baremes.size(); ++i) {
        for (const auto& tranche : *listes[i])
            baremes[i].push_back(tranche ? std::optional<TrancheFrais>(*tranche) : std::nullopt);
    }
    return baremes;
}

const TCorv::TotauxTenus& TCorv::Tenus() const {
    // Every replay reads the fees (the valuations net of a sale) and the last settlement date
    // (the trades still pending): other ones change every security's contribution.
    if (tenus_ &&
        (tenus_->Apports.size() != etat_.Titres.size() || tenus_->DateLiqP != etat_.DateLiqP ||
         tenus_->AjoutFrais1SRD != etat_.AjoutFrais1SRD ||
         !MemeBareme(tenus_->Baremes[0], etat_.TranchesSRD) ||
         !MemeBareme(tenus_->Baremes[1], etat_.TranchesFrais1) ||
         !MemeBareme(tenus_->Baremes[2], etat_.TranchesFrais2)))
        tenus_.reset();
    if (!tenus_) {
        TotauxTenus tenus;
        tenus.DateLiqP = etat_.DateLiqP;
        tenus.AjoutFrais1SRD = etat_.AjoutFrais1SRD;
        tenus.Baremes = Baremes();
        tenus.Apports.reserve(etat_.Titres.size());
        for (const auto& titre : etat_.Titres) {
            const Apport apport = ApportDe(*titre);
            Compte(tenus.Totaux, apport, 1);
            tenus.Apports.emplace(titre.get(), apport);
        }
        tenus_ = std::move(tenus);
    }
    return *tenus_;
}

void TCorv::Retient(const Valeurs& titre, const Apport& apport) const {
    if (!tenus_)
        return;
    const auto it = tenus_->Apports.find(&titre);
    if (it == tenus_->Apports.end())
        return;
    Compte(tenus_->Totaux, it->second, -1);
    Compte(tenus_->Totaux, apport, 1);
    it->second = apport;
}

TotauxExacts TCorv::Totaux() const {
    TotauxExacts totaux = Tenus().Totaux;
    totaux.Solde = Solde(etat_.Mouvements);
    return totaux;
}

Refus TCorv::TotauxRefuses(const TotauxExacts& avant) const {
    return TotalRefuse(HorsLimite(avant), HorsLimite(Totaux()));
}

Refus TCorv::ChangementsRefuses(const Changements& changements, std::int64_t variation) const {
    // Each judged security is replayed as it stands: a contribution kept from before a change
    // made behind the operations' back would be taken away from totals that never had it.
    std::vector<Apport> anciens;
    anciens.reserve(changements.size());
    for (const auto& changement : changements) {
        anciens.push_back(ApportDe(*changement.first));
        VerifieTenu(*changement.first, anciens.back());
    }
    const TotauxExacts avant = Totaux();
    TotauxExacts apres = avant;
    apres.Solde += variation;
    for (std::size_t i = 0; i < changements.size(); ++i) {
        const Apport& ancien = anciens[i];
        const Apport nouveau = ApportDe(*changements[i].second);
        if ((nouveau.HorsLimite & ~ancien.HorsLimite) != 0)
            return Depassement(*changements[i].second);
        Compte(apres, ancien, -1);
        Compte(apres, nouveau, 1);
    }
    return TotalRefuse(HorsLimite(avant), HorsLimite(apres));
}

Refus TCorv::SommesRefusees(const Valeurs& titre, const Valeurs& essai) const {
    return ChangementsRefuses({{&titre, &essai}}, 0);
}

Refus TCorv::SoldeRefuse(std::int64_t variation) const {
    return ChangementsRefuses({}, variation);
}

std::vector<std::string> TCorv::SommesInexactes() const {
    std::vector<std::string> phrases;
    const std::string suite = std::string(" dépassent ce que le portefeuille peut tenir (") +
                              kLimites + ") et ne peuvent pas être montrés exactement.";
    for (const auto& titre : etat_.Titres) {
        if (const MasqueSommes bits = SommesHorsLimite(*titre); bits != 0)
            phrases.push_back("Titre « " + titre->Libelle + " » (" + titre->Code +
                              ") : " + Noms(bits) + suite);
    }
    if (const MasqueSommes bits = HorsLimite(Totaux()); bits != 0)
        phrases.push_back("Totaux du portefeuille : " + Noms(bits) + suite);
    return phrases;
}

void TCorv::VerifieTenu(const Valeurs& titre, const Apport& apport) const {
    if (!tenus_)
        return;
    const auto it = tenus_->Apports.find(&titre);
    if (it == tenus_->Apports.end() || it->second != apport)
        OublieTenus();
}

void TCorv::ConfronteTenus() const {
    if (!tenus_)
        return;
    // Only the sums can be told from the block; whether they went beyond is the replay's.
    for (const auto& titre : etat_.Titres) {
        const auto it = tenus_->Apports.find(titre.get());
        if (it == tenus_->Apports.end() ||
            ApportDe(titre->Bilan, it->second.HorsLimite) != it->second) {
            OublieTenus();
            return;
        }
    }
}

void TCorv::AjouteTenu(const Valeurs& titre) {
    if (!tenus_)
        return;
    // Kept totals that missed a security already were out of date before it came.
    if (tenus_->Apports.size() + 1 != etat_.Titres.size() || tenus_->Apports.contains(&titre)) {
        OublieTenus();
        return;
    }
    const Apport apport = ApportDe(titre);
    Compte(tenus_->Totaux, apport, 1);
    tenus_->Apports.emplace(&titre, apport);
}

void TCorv::OublieTenu(const Valeurs& titre) {
    if (!tenus_)
        return;
    const auto it = tenus_->Apports.find(&titre);
    if (it == tenus_->Apports.end()) {
        OublieTenus();
        return;
    }
    Compte(tenus_->Totaux, it->second, -1);
    tenus_->Apports.erase(it);
}
