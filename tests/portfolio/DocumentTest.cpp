// The document's records: defaults, adding and finding securities, the two orderings and the
// portfolio totals.

#include "CvFileSamples.h"

#include "platform/DateTime.h"
#include "portfolio/Cv.h"
#include "portfolio/CvFileFields.h"
#include "support/Builders.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using cvtest::AddValeur;

namespace {

std::vector<std::string> Libelles(const TCorv& doc) {
    std::vector<std::string> out;
    for (const auto& t : doc.Titres())
        out.push_back(t->Libelle);
    return out;
}

Valeurs Modele(const std::string& code, const std::string& libelle) {
    Valeurs v;
    v.Code = code;
    v.Libelle = libelle;
    return v;
}

} // namespace

// Defaults with an effect of their own (cover rates, fee options, display factor) are pinned
// by the tests of what they affect.
TEST(Document, NewDocumentIsEmptyUnsavedAndUnmodified) {
    TCorv doc("/data/dir");
    EXPECT_EQ(doc.Repertoire(), "/data/dir");
    EXPECT_TRUE(doc.Fichier().empty());
    EXPECT_FALSE(doc.Modifie());
    EXPECT_TRUE(doc.Titres().empty() && doc.Mouvements().empty());
    EXPECT_EQ(doc.TitreHisto(), nullptr);
}

TEST(Document, AddTitreCopiesTheModelAndRefusesExistingAndUnstorableCodes) {
    TCorv doc("");
    Valeurs modele = Modele("12027", "Société Générale");
    modele.NomBourse = "Paris";
    modele.Activite = "Banques";
    modele.SRD = true;
    modele.SuiviAuto = true;
    modele.Infos.Cours = 4567;
    modele.Infos.Variation = 1.5f;
    modele.Infos.Date = 45000;
    // What the model carries beyond its description is not taken.
    modele.Bilan.NbAchat = 10;
    modele.BilanPurge.ARealBrut = 99;
    modele.Operes.push_back(std::make_unique<Operes>());
    modele.Alarmes.push_back(std::make_unique<SDetAlarme>());

    Valeurs* ajoute = doc.AddTitre(modele);
    ASSERT_NE(ajoute, nullptr);
    EXPECT_TRUE(doc.Modifie());
    ASSERT_EQ(doc.Titres().size(), 1u);
    EXPECT_EQ(doc.Titres()[0].get(), ajoute);
    EXPECT_EQ(ajoute->Code, "12027");
    EXPECT_EQ(ajoute->Libelle, "Société Générale");
    EXPECT_EQ(ajoute->NomBourse, "Paris");
    EXPECT_EQ(ajoute->Activite, "Banques");
    EXPECT_TRUE(ajoute->SRD);
    EXPECT_TRUE(ajoute->SuiviAuto);
    EXPECT_EQ(ajoute->Infos.Cours, 4567);
    EXPECT_EQ(ajoute->Infos.Variation, 1.5f);
    EXPECT_EQ(ajoute->Infos.Date, 45000);
    EXPECT_EQ(ajoute->Bilan.NbAchat, 0);
    EXPECT_EQ(ajoute->BilanPurge.ARealBrut, 0);
    EXPECT_TRUE(ajoute->Operes.empty());
    EXPECT_TRUE(ajoute->Alarmes.empty());

    build::Champs(doc).Modifie = false;
    EXPECT_EQ(doc.AddTitre(Modele("12027", "Autre")), nullptr);
    EXPECT_FALSE(doc.Modifie());
    EXPECT_EQ(doc.Titres().size(), 1u);
    EXPECT_EQ(doc.Titres()[0]->Libelle, "Société Générale");

    // Codes compare byte for byte: a change of case is another security.
    ASSERT_NE(doc.AddTitre(Modele("ab1", "x")), nullptr);
    ASSERT_NE(doc.AddTitre(Modele("AB1", "y")), nullptr);
    EXPECT_EQ(doc.Titres().size(), 3u);
    EXPECT_EQ(doc.FindTitre("AB1")->Libelle, "y");
    EXPECT_EQ(doc.FindTitre("ab1")->Libelle, "x");
    EXPECT_EQ(doc.FindTitre("ab"), nullptr);
    EXPECT_EQ(doc.FindTitre("ab1 "), nullptr);

    // Codes that the portfolio file would not give back as they are could come back as
    // another security's ("AB|C" as "AB/C"): refused, with the reason, and nothing changes.
    ASSERT_NE(doc.AddTitre(Modele("AB/C", "z")), nullptr);
    build::Champs(doc).Modifie = false;
    for (const std::string& code :
         {std::string("AB|C"), std::string("AB\nC"), std::string("AB\rC"), std::string("AB\0C", 4),
          std::string("AB\xE9"), std::string(cvfile::kMaxLineTexts + 1, '1')}) {
        SCOPED_TRACE(code.substr(0, 8));
        Refus refus;
        EXPECT_EQ(doc.AddTitre(Modele(code, "w"), &refus), nullptr);
        EXPECT_TRUE(refus);
        EXPECT_EQ(refus, TCorv::CodeRefuse(code));
        EXPECT_EQ(doc.Titres().size(), 4u);
        EXPECT_FALSE(doc.Modifie());
    }
    Refus refus;
    EXPECT_EQ(doc.AddTitre(Modele("AB/C", "autre"), &refus), nullptr);
    EXPECT_FALSE(refus); // present already: the caller says so
    EXPECT_FALSE(TCorv::CodeRefuse(std::string(cvfile::kMaxLineTexts, '1')));
}

TEST(Document, SecuritiesSortByLabelBytes) {
    TCorv doc("");
    for (const char* libelle : {"abc", "Abc", "Zed"})
        doc.AddTitre(Modele(libelle, libelle));
    EXPECT_EQ(Libelles(doc), (std::vector<std::string>{"Abc", "Zed", "abc"}));

    // Accented letters after "z", a prefix before the longer label.
    doc.AddTitre(Modele("e1", "Été"));
    doc.AddTitre(Modele("e2", "Ab"));
    doc.AddTitre(Modele("e3", "zz"));
    EXPECT_EQ(Libelles(doc), (std::vector<std::string>{"Ab", "Abc", "Zed", "abc", "zz", "Été"}));

    Valeurs x = Modele("1", "Abc");
    Valeurs y = Modele("2", "Abc");
    EXPECT_EQ(CompareTitres(&x, &y), 0);
    y.Libelle = "\xC3\xA9";
    EXPECT_EQ(CompareTitres(&x, &y), -1);
    EXPECT_EQ(CompareTitres(&y, &x), 1);
}

TEST(Document, TradesOrderByDateThenBuysThenAmounts) {
    Valeurs v;
    const double jour = 44000;
    Operes& achat10 = *build::AddTrade(v, jour, 'A', 10, 1000);
    Operes& achat5 = *build::AddTrade(v, jour, 'A', 5, 1000);
    Operes& vente10 = *build::AddTrade(v, jour, 'V', 10, 1000);
    Operes& vente5 = *build::AddTrade(v, jour, 'V', 5, 1000);
    Operes& veille = *build::AddTrade(v, jour - 1, 'V', 1, 1);
    Operes& autre = *build::AddTrade(v, jour, 'X', 1, 1);

    EXPECT_EQ(CompareOperes(&achat10, &achat10), 0);
    EXPECT_EQ(CompareOperes(&achat5, &achat10), -1);
    EXPECT_EQ(CompareOperes(&achat10, &achat5), 1);
    EXPECT_EQ(CompareOperes(&vente10, &vente5), -1);
    EXPECT_EQ(CompareOperes(&vente5, &vente10), 1);
    EXPECT_EQ(CompareOperes(&achat10, &vente5), -1);
    EXPECT_EQ(CompareOperes(&vente5, &achat10), 1);
    EXPECT_EQ(CompareOperes(&veille, &achat5), -1);
    EXPECT_EQ(CompareOperes(&achat5, &veille), 1);
    // Other directions are neither before nor after a buy or a sale of the same day.
    EXPECT_EQ(CompareOperes(&autre, &achat5), 0);
    EXPECT_EQ(CompareOperes(&vente5, &autre), 0);

    // Amounts beyond 32 bits: 50 000 x 50 000 cents must not wrap below 1 000.
    Valeurs w;
    Operes& gros = *build::AddTrade(w, jour, 'A', 50000, 50000);
    Operes& petit = *build::AddTrade(w, jour, 'A', 1, 1000);
    EXPECT_EQ(CompareOperes(&petit, &gros), -1);
    EXPECT_EQ(CompareOperes(&gros, &petit), 1);
    Operes& grosseVente = *build::AddTrade(w, jour, 'V', 50000, 50000);
    Operes& petiteVente = *build::AddTrade(w, jour, 'V', 1, 1000);
    EXPECT_EQ(CompareOperes(&grosseVente, &petiteVente), -1);

    TCorv doc("");
    v.Operes.pop_back(); // without the 'X' trade the order is total
    doc.SortOperes(&v);
    ASSERT_EQ(v.Operes.size(), 5u);
    EXPECT_EQ(v.Operes[0].get(), &veille);
    EXPECT_EQ(v.Operes[1].get(), &achat5);
    EXPECT_EQ(v.Operes[2].get(), &achat10);
    EXPECT_EQ(v.Operes[3].get(), &vente10);
    EXPECT_EQ(v.Operes[4].get(), &vente5);

    doc.FreeOperes(&v);
    EXPECT_TRUE(v.Operes.empty());
}

TEST(Document, TotalsAddThePositionsAndTheCashMovements) {
    TCorv doc("");
    Valeurs& a = AddValeur(doc, "1", "a");
    Valeurs& b = AddValeur(doc, "2", "b");
    a.Bilan.NbInPort = 10;
    b.Bilan.NbInPort = -3;
    a.Bilan.ValorNetAct = 1000;
    b.Bilan.ValorNetAct = 234;
    a.Bilan.PlValLatNetSRD = -5;
    b.Bilan.PlValLatNetSRD = -6;
    a.Bilan.TotFrais = 7;
    a.Bilan.RealNetTOT = -300;
    b.Bilan.RealNetTOT = -200;
    a.Bilan.RealNetRM = 150;
    b.Bilan.RealNetRM = 50;
    a.Bilan.TotFraisPer = 77; // not a total of this operation
    build::Champs(doc).TotFraisPer = 5;
    build::Champs(doc).RentBrut = 6;
    build::Champs(doc).RentNet = 7;

    doc.ComputeTotals();
    EXPECT_EQ(doc.NbInPort(), 7);
    EXPECT_EQ(doc.ValorNetAct(), 1234);
    EXPECT_EQ(doc.PlValLatNetSRD(), -11);
    EXPECT_EQ(doc.TotFrais(), 7);
    EXPECT_EQ(doc.RealNetTOT(), -500);
    EXPECT_EQ(doc.RealNetRM(), 200);
    EXPECT_EQ(doc.TotFraisPer(), 0);
    EXPECT_EQ(doc.RentBrut(), 0);
    EXPECT_EQ(doc.RentNet(), 0);
    // No movement: the cash is what the trades did.
    EXPECT_EQ(doc.Cash(), -500);
    EXPECT_EQ(doc.CashLiq(), -300);

    build::AddMovement(doc, 1, 'C', 1000);
    build::AddMovement(doc, 2, 'D', 250);
    build::AddMovement(doc, 3, 'X', 999999); // neither credit nor debit: not counted
    doc.ComputeTotals();
    EXPECT_EQ(doc.Cash(), 250);
    EXPECT_EQ(doc.CashLiq(), 450);
}

TEST(Document, CashBalanceIsExactToTheCentAboveFloatPrecision) {
    TCorv doc("");
    // 167 772,16 euros, then single cents: a float balance would stay at 16 777 216.
    build::AddMovement(doc, 1, 'C', 16777216);
    for (int i = 0; i < 5; ++i)
        build::AddMovement(doc, 2, 'C', 1);
    build::AddMovement(doc, 3, 'C', 2000000000);
    build::AddMovement(doc, 4, 'D', 1999999999);
    doc.ComputeTotals();
    EXPECT_EQ(doc.Cash(), 16777222);
    EXPECT_EQ(doc.CashLiq(), 16777222);
}

TEST(Document, TotalsWrapLikeInt32WithoutOverflowing) {
    TCorv doc("");
    AddValeur(doc, "1", "a").Bilan.ValorBrut = std::numeric_limits<std::int32_t>::max();
    AddValeur(doc, "2", "b").Bilan.ValorBrut = 1;
    doc.ComputeTotals();
    EXPECT_EQ(doc.ValorBrut(), std::numeric_limits<std::int32_t>::min());
}

// The portfolio's totals hold in the same 32-bit cents as a security's sums: the trade or the
// movement that would take one beyond is refused, naming it, and changes nothing. The cash is
// what the trades and the movements did, even when the total of what the trades paid does not
// hold.
TEST(Document, ChangesThatWouldTakeAPortfolioTotalBeyondTheCentsAreRefused) {
    const auto opere = [](char sens, std::int32_t cours) {
        Operes op;
        op.Date = 45000;
        op.Sens = sens;
        op.Quantite = 1000000;
        op.Cours = cours;
        return op;
    };
    const auto credit = [](char sens, std::int32_t montant) {
        Mvt mvt;
        mvt.Date = 45000;
        mvt.Sens = sens;
        mvt.Montant = montant;
        return mvt;
    };
    struct Cas {
        const char* nom;
        std::function<Refus(TCorv&)> change;
        const char* total;
    };
    // A holds 1 000 000 shares bought at 15,00 €; B none; the cash is 5 000 000,00 €.
    const std::vector<Cas> cas = {
        {"second security of 15 000 000,00 €",
         [&](TCorv& d) { return d.AddOpere(d.FindTitre("B"), opere('A', 1500)); },
         "« achats bruts »"},
        {"sale bringing the cash to 23 000 000,00 €",
         [&](TCorv& d) { return d.AddOpere(d.FindTitre("A"), opere('V', 1800)); },
         "« solde cash »"},
        {"credit", [&](TCorv& d) { return d.AddMvt(credit('C', 1700000000)); }, "« solde cash »"},
        {"debit lowered",
         [&](TCorv& d) { return d.ReplaceMvt(d.Mouvements()[2].get(), credit('D', 1)); },
         "« solde cash »"},
        {"debit deleted", [](TCorv& d) { return d.DeleteMvt(d.Mouvements()[2].get()); },
         "« solde cash »"},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCorv d("");
        build::AddTrade(AddValeur(d, "A", "A"), 45000, 'A', 1000000, 1500);
        AddValeur(d, "B", "B");
        build::AddMovement(d, 45000, 'C', 2000000000);
        build::AddMovement(d, 45000, 'C', 2000000000);
        build::AddMovement(d, 45000, 'D', 2000000000);
        build::Recompute(d);
        ASSERT_EQ(d.Cash(), 500000000);
        build::Champs(d).Modifie = false;

        const std::string refus = c.change(d).Texte();
        EXPECT_NE(refus.find(c.total), std::string::npos) << refus;
        EXPECT_FALSE(d.Modifie());
        EXPECT_EQ(d.FindTitre("A")->Operes.size(), 1u);
        EXPECT_TRUE(d.FindTitre("B")->Operes.empty());
        ASSERT_EQ(d.Mouvements().size(), 3u);
        EXPECT_EQ(d.Mouvements()[2]->Montant, 2000000000);
        // Within the cents, the same change goes through.
        EXPECT_EQ(d.AddMvt(credit('C', 1000000000)), Refus{});
    }

    // Two securities of 15 000 000,00 € each and 40 000 000,00 € of credits leave
    // 10 000 000,00 € of cash, whatever the total of what the trades paid.
    TCorv d("");
    build::AddTrade(AddValeur(d, "A", "A"), 45000, 'A', 1000000, 1500);
    build::AddTrade(AddValeur(d, "B", "B"), 45000, 'A', 1000000, 1500);
    build::AddMovement(d, 45000, 'C', 2000000000);
    build::AddMovement(d, 45000, 'C', 2000000000);
    build::Recompute(d);
    EXPECT_EQ(d.Cash(), 1000000000);
    EXPECT_EQ(d.CashLiq(), 1000000000);
}

// A record dated where no date text reaches would make every later save fail: the operations
// refuse it, whichever way it comes, and the document stays as it was.
TEST(Document, OperationsRefuseDatesTheFileCannotWrite) {
    const double horsLimites[] = {platform::kLastDay + 1, platform::kFirstDay - 1,
                                  std::numeric_limits<double>::quiet_NaN(),
                                  std::numeric_limits<double>::infinity()};
    for (const double date : horsLimites) {
        SCOPED_TRACE(date);
        TCorv doc("");
        Valeurs* t = doc.AddTitre(Modele("12027", "Société Générale"));
        ASSERT_NE(t, nullptr);
        Operes op;
        op.Date = 45000;
        op.Quantite = 10;
        op.Cours = 1500;
        ASSERT_EQ(doc.AddOpere(t, op), "");
        Mvt mvt;
        mvt.Date = 45000;
        mvt.Montant = 100;
        ASSERT_EQ(doc.AddMvt(mvt), "");
        build::Champs(doc).Modifie = false;

        Operes horsDate = op;
        horsDate.Date = date;
        Mvt mvtHorsDate = mvt;
        mvtHorsDate.Date = date;
        EXPECT_NE(doc.AddOpere(t, horsDate), "");
        EXPECT_NE(doc.ReplaceOpere(t, t->Operes[0].get(), horsDate), "");
        EXPECT_NE(doc.AddMvt(mvtHorsDate), "");
        EXPECT_NE(doc.ReplaceMvt(doc.Mouvements()[0].get(), mvtHorsDate), "");
        EXPECT_FALSE(doc.Modifie());
        ASSERT_EQ(t->Operes.size(), 1u);
        EXPECT_EQ(t->Operes[0]->Date, 45000);
        ASSERT_EQ(doc.Mouvements().size(), 1u);
        EXPECT_EQ(doc.Mouvements()[0]->Date, 45000);
    }
}

// A trade or movement handed with the wrong owner (a view out of step with the document) is
// refused: nothing of either owner changes, and the document is not marked modified.
TEST(Document, OperationsRefuseARecordThatIsNotTheirs) {
    TCorv doc("");
    Valeurs* t = doc.AddTitre(Modele("12027", "Société Générale"));
    Valeurs* autre = doc.AddTitre(Modele("12028", "Autre"));
    ASSERT_NE(t, nullptr);
    ASSERT_NE(autre, nullptr);
    Operes op;
    op.Date = 45000;
    op.Quantite = 10;
    op.Cours = 1500;
    ASSERT_EQ(doc.AddOpere(autre, op), "");
    Operes* etranger = autre->Operes[0].get();
    const Operes garde = *etranger;
    Mvt mvt;
    mvt.Date = 45000;
    mvt.Montant = 100;
    Mvt horsDocument = mvt;
    Operes nouveau = op;
    nouveau.Quantite = 20;
    const std::vector<std::pair<const char*, std::function<Refus()>>> cas = {
        {"trade replaced", [&] { return doc.ReplaceOpere(t, etranger, nouveau); }},
        {"trade deleted", [&] { return doc.DeleteOpere(t, etranger); }},
        {"movement replaced", [&] { return doc.ReplaceMvt(&horsDocument, mvt); }},
        {"movement deleted", [&] { return doc.DeleteMvt(&horsDocument); }},
    };
    for (const auto& [nom, change] : cas) {
        SCOPED_TRACE(nom);
        build::Champs(doc).Modifie = false;
        EXPECT_NE(change(), "");
        EXPECT_FALSE(doc.Modifie());
        EXPECT_TRUE(t->Operes.empty());
        ASSERT_EQ(autre->Operes.size(), 1u);
        EXPECT_EQ(*autre->Operes[0], garde);
        EXPECT_TRUE(doc.Mouvements().empty());
    }
}

// The options validated change the document: it is marked modified by the operation itself,
// whatever befalls the settings validated with them.
TEST(Document, OptionsOperationsMarkTheDocumentModified) {
    TCorv doc("");
    doc.SetCouverture(2.5f, 3.0f);
    EXPECT_TRUE(doc.Modifie());
    EXPECT_FLOAT_EQ(doc.CouvC(), 2.5f);
    EXPECT_FLOAT_EQ(doc.CouvT(), 3.0f);

    // Without deferred-settlement brackets such a trade pays schedule 1, whatever was asked.
    build::Champs(doc).Modifie = false;
    ListeTranches frais1;
    frais1.push_back(std::make_unique<TrancheFrais>());
    doc.ReplaceFrais({}, std::move(frais1), {}, false);
    EXPECT_TRUE(doc.Modifie());
    EXPECT_TRUE(doc.AjoutFrais1SRD());
    EXPECT_EQ(doc.TranchesFrais1().size(), 1u);
    EXPECT_TRUE(doc.TranchesSRD().empty());
}

// The trade preview and the alarm test read the document without changing it: the list of
// trades keeps its order, the security its price and position, the document its flag.
TEST(Document, PreviewsLeaveTheSecurityAsItWas) {
    TCorv doc("");
    Valeurs* t = doc.AddTitre(Modele("12027", "Société Générale"));
    ASSERT_NE(t, nullptr);
    t->Infos.Cours = 1500;
    build::AddTrade(*t, 45010, 'V', 10, 2000);
    build::AddTrade(*t, 45000, 'A', 30, 1000);
    Operes* premier = t->Operes[0].get();
    doc.ComputeTitre(t);
    const BilanTitre avant = t->Bilan;
    build::Champs(doc).Modifie = false;

    // Up to the sale, in date order: the 30 bought, the sale left out as the trade modified.
    EXPECT_EQ(doc.PositionAvant(*t, 45020, premier).NbInPort, 30);
    EXPECT_EQ(doc.PositionAvant(*t, 45020, nullptr).NbInPort, 20);
    EXPECT_EQ(t->Operes[0].get(), premier);

    SDetAlarme audessus; // the price above 16,00
    audessus.Active = true;
    audessus.Element1.Type = 0;
    audessus.Element2 = {1, 1600};
    audessus.Oper = 0;
    EXPECT_TRUE(doc.TestAlarmeAuCours(t, audessus, 1700));
    EXPECT_FALSE(doc.TestAlarmeAuCours(t, audessus, 1500));
    EXPECT_EQ(t->Infos.Cours, 1500);
    EXPECT_EQ(t->Bilan, avant);
    EXPECT_FALSE(doc.Modifie());
}

// A security leaves the document only when nothing of it is still held or still to settle: the
// refusal reads the position as the trades give it now, and changes nothing.
TEST(Document, DeletingASecurityIsRefusedWhileHeldOrWithATickedTradePending) {
    constexpr char kDetenu[] = "Vous ne pouvez supprimer un titre encore détenu.";
    constexpr char kNonLiquide[] = "Ce titre à des opérés non liquidés.";
    struct Cas {
        const char* nom;
        std::function<void(TCorv&, Valeurs&)> prepare;
        const char* refus;
    };
    const std::vector<Cas> cas = {
        {"held", [](TCorv&, Valeurs& t) { build::AddTrade(t, 45000, 'A', 10, 1000); }, kDetenu},
        {"held, its block not computed since the buy",
         [](TCorv& d, Valeurs& t) {
             build::Recompute(d, t);
             build::AddTrade(t, 45000, 'A', 10, 1000);
         },
         kDetenu},
        {"short", [](TCorv&, Valeurs& t) { build::AddTrade(t, 45000, 'V', 10, 1000); }, kDetenu},
        {"closed, a ticked sale still to settle",
         [](TCorv&, Valeurs& t) {
             build::AddTrade(t, 45000, 'A', 10, 1000);
             build::AddTrade(t, 45020, 'V', 10, 1100, 0, {.srd = true, .pointe = true});
         },
         kNonLiquide},
        {"closed, a sale still to settle but not ticked",
         [](TCorv&, Valeurs& t) {
             build::AddTrade(t, 45000, 'A', 10, 1000);
             build::AddTrade(t, 45020, 'V', 10, 1100, 0, {.srd = true});
         },
         ""},
        {"closed and settled",
         [](TCorv&, Valeurs& t) {
             build::AddTrade(t, 45000, 'A', 10, 1000, 0, {.pointe = true});
             build::AddTrade(t, 45005, 'V', 10, 1100, 0, {.pointe = true});
         },
         ""},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCorv d("");
        d.SetDateLiqP(45010); // the last settlement: what follows is still to settle
        Valeurs* t =
            build::AddSecurity(d, "12027", "Société Générale", {.cours = 1000, .srd = true});
        ASSERT_NE(t, nullptr);
        c.prepare(d, *t);
        build::Champs(d).Modifie = false;
        EXPECT_EQ(d.SuppressionRefusee(t), Refus(c.refus));
        EXPECT_FALSE(d.Modifie());
        EXPECT_EQ(d.FindTitre("12027"), t);
    }
}

// Deleting a security books what its trades realised as one cash movement, so that the cash
// keeps what they did, and forgets the history loaded for it; a security that is not the
// document's (a view out of step with it) books and removes nothing.
TEST(Document, DeleteTitreBooksTheRealisedResultAndForgetsTheLoadedHistory) {
    struct Cas {
        const char* nom;
        std::int32_t vente; // the price of the sale of the ten bought at 10,00 €
        char sens;          // of the movement booked, 0 for none
        std::int32_t montant;
    };
    const std::vector<Cas> cas = {
        {"gain", 1200, 'C', 1900}, {"loss", 900, 'D', 1100}, {"even", 1010, 0, 0}};
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCorv d("");
        Valeurs* t = build::AddSecurity(d, "12027", "Société Générale", {.cours = 1000});
        Valeurs* autre = build::AddSecurity(d, "13000", "Autre", {.cours = 1000});
        build::AddTrade(t, 45000, 'A', 10, 1000, 50);
        build::AddTrade(t, 45005, 'V', 10, c.vente, 50);
        build::Recompute(d);
        const std::int32_t cash = d.Cash();
        ASSERT_EQ(d.SuppressionRefusee(t), Refus{});
        build::Champs(d).TitreHisto = t;
        build::Champs(d).DateHisto = 45005;
        build::Champs(d).Modifie = false;

        d.DeleteTitre(t);
        EXPECT_TRUE(d.Modifie());
        EXPECT_EQ(d.FindTitre("12027"), nullptr);
        EXPECT_EQ(d.Titres().size(), 1u);
        EXPECT_EQ(d.TitreHisto(), nullptr);
        EXPECT_EQ(d.DateHisto(), 0.0);
        if (c.sens == 0) {
            EXPECT_TRUE(d.Mouvements().empty());
        } else {
            ASSERT_EQ(d.Mouvements().size(), 1u);
            EXPECT_EQ(d.Mouvements()[0]->Sens, c.sens);
            EXPECT_EQ(d.Mouvements()[0]->Montant, c.montant);
            EXPECT_EQ(d.Mouvements()[0]->Comment, "+/- value sur le titre Société Générale");
        }
        build::Recompute(d);
        EXPECT_EQ(d.Cash(), cash);

        // The history of another security stays loaded.
        build::Champs(d).TitreHisto = autre;
        Valeurs etranger;
        build::AddTrade(etranger, 45000, 'A', 10, 1000);
        build::AddTrade(etranger, 45005, 'V', 10, 2000);
        build::Recompute(d, etranger);
        const std::size_t mouvements = d.Mouvements().size();
        build::Champs(d).Modifie = false;
        d.DeleteTitre(&etranger);
        EXPECT_EQ(d.Mouvements().size(), mouvements);
        EXPECT_EQ(d.Titres().size(), 1u);
        EXPECT_EQ(d.TitreHisto(), autre);
        EXPECT_FALSE(d.Modifie());
    }
}

// What a trade must be for the document to keep it, as the trade dialog and the operations
// test it: a refused one is not stored.
TEST(Document, OpereValideRefusesWhatTheDocumentCannotHold) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    const auto trade = [](std::int32_t quantite, std::int32_t cours, build::Fees fees) {
        Operes op;
        op.Date = 45000;
        op.Quantite = quantite;
        op.Cours = cours;
        op.Frais1 = fees.frais1;
        op.Frais2 = fees.frais2;
        op.FraisSRD = fees.fraisSrd;
        op.Frais = fees.frais1 + fees.frais2 + fees.fraisSrd;
        return op;
    };
    const auto fraisFaux = [&](std::int32_t ecart) {
        Operes op = trade(10, 1500, {100, 20, 5});
        op.Frais += ecart;
        return op;
    };
    const std::vector<std::tuple<const char*, Operes, bool>> cas = {
        {"every field", trade(10, 1500, {100, 20, 5}), true},
        {"no fee", trade(1, 1, {}), true},
        {"no shares", trade(0, 1500, {}), false},
        {"negative quantity", trade(-10, 1500, {}), false},
        {"no price", trade(10, 0, {}), false},
        {"negative price", trade(10, -1500, {}), false},
        {"fee total below the sum", fraisFaux(-1), false},
        {"fee total above the sum", fraisFaux(1), false},
        {"amount of exactly the largest cents", trade(1, kMax, {}), true},
        {"amount one cent beyond", trade(2, 1073741824, {}), false},
        {"amount whose 32-bit product wraps to a positive one", trade(100000, 100000, {}), false},
        {"amount with its fees beyond", trade(1, kMax, {1, 0, 0}), false},
        {"amount less a negative fee beyond", trade(1, kMax, {-1, 0, 0}), false},
        {"amount with its fees just within", trade(1, kMax - 3, {1, 1, 1}), true},
    };
    for (const auto& [nom, op, valide] : cas) {
        SCOPED_TRACE(nom);
        EXPECT_EQ(TCorv::OpereValide(op), valide);
        TCorv d("");
        Valeurs* t = build::AddSecurity(d, "12027", "Société Générale");
        build::Champs(d).Modifie = false;
        const Refus refus = d.AddOpere(t, op);
        if (valide) {
            EXPECT_EQ(refus, Refus{});
            EXPECT_EQ(t->Operes.size(), 1u);
        } else {
            EXPECT_EQ(refus, Refus("Saisie incorrecte!"));
            EXPECT_TRUE(t->Operes.empty());
            EXPECT_FALSE(d.Modifie());
        }
    }
}

// The tick is kept in the file: ticking or unticking is a change to save, ticking again what
// is ticked is none, and the trade keeps every other value.
TEST(Document, PointeOpereMarksTheDocumentModifiedWhenTheTickChanges) {
    TCorv d("");
    Valeurs* t = build::AddSecurity(d, "12027", "Société Générale", {.cours = 1000});
    Operes* op = build::AddTrade(t, 45000, 'A', 10, 1000, 50);
    build::Recompute(d);
    for (const auto& [pointe, modifie] : {std::pair{true, true}, std::pair{true, false},
                                          std::pair{false, true}, std::pair{false, false}}) {
        SCOPED_TRACE(std::string(pointe ? "ticked" : "unticked") + (modifie ? " anew" : " again"));
        Operes attendu = *op;
        attendu.Pointe = pointe;
        build::Champs(d).Modifie = false;
        d.PointeOpere(op, pointe);
        EXPECT_EQ(*op, attendu);
        EXPECT_EQ(d.Modifie(), modifie);
    }
}

namespace {

// The portfolio's totals replayed from nothing, security by security, as a reference for the
// totals the gate keeps from one change to the next.
TotauxExacts TotauxRejoues(const TCorv& doc) {
    TotauxExacts totaux;
    for (const auto& titre : doc.Titres()) {
        BilanTitre b;
        const std::uint32_t horsLimite = doc.SommesHorsLimite(*titre, &b);
        const std::int32_t sommes[TotauxExacts::kNombre] = {
            b.NbInPort,     b.ARealBrut,   b.ARealNet,      b.VRealBrut,    b.VRealNet,
            b.AchRMBrut,    b.VenRMBrut,   b.AchRMNet,      b.VenRMNet,     b.CoutBrut,
            b.CoutNet,      b.ValorBrut,   b.ValorNet,      b.ValorBrutAct, b.ValorNetAct,
            b.RealNetRM,    b.RealNetTOT,  b.TotFrais,      b.PlValBrut,    b.PlValNet,
            b.PlValLatBrut, b.PlValLatNet, b.PlValLatNetSRD};
        for (std::size_t i = 0; i < TotauxExacts::kNombre; ++i) {
            totaux.Sommes[i] += sommes[i];
            totaux.TitresHorsLimite[i] += (horsLimite >> i) & 1u;
        }
    }
    for (const auto& mvt : doc.Mouvements())
        totaux.Solde += EffetSurCash(*mvt);
    return totaux;
}

// Random changes through the document's operations, a third of them near or past the 32-bit
// cents, on a document whose first securities a file left beyond them.
class Hasard {
public:
    explicit Hasard(unsigned graine) : gen_(graine) {}
    int Entre(int bas, int haut) { return std::uniform_int_distribution<int>(bas, haut)(gen_); }
    bool Parfois(int sur) { return Entre(1, sur) == 1; }
    std::int32_t Cours() { return Parfois(4) ? Entre(100000, 100000000) : Entre(100, 20000); }
    double Date() { return platform::EncodeDate(2024, 1, 2) + Entre(0, 200); }
    Operes Opere(TCorv& doc, bool srd) {
        Operes op;
        op.Date = Date();
        op.Sens = Parfois(3) ? 'V' : 'A';
        op.Quantite = Entre(1, 1000);
        // A quarter of the trades of an amount up to the cents' limit.
        op.Cours = Parfois(4) ? Entre(1000000, 2100000000) / op.Quantite : Entre(100, 20000);
        op.SRD = srd && Parfois(2);
        CalculFrais calcul{.SRD = op.SRD, .Quantite = op.Quantite, .Cours = op.Cours};
        op.Frais = doc.ComputeFrais(calcul);
        op.Frais1 = calcul.Frais1;
        op.Frais2 = calcul.Frais2;
        op.FraisSRD = calcul.FraisSRD;
        return op;
    }
    Mvt Mouvement() {
        return {false, Date(), Parfois(2) ? 'C' : 'D',
                Parfois(3) ? Entre(100000000, 2000000000) : Entre(1, 1000000), "hasard"};
    }
    template <typename T> T* Un(const std::vector<std::unique_ptr<T>>& liste) {
        return liste.empty()
                   ? nullptr
                   : liste[static_cast<std::size_t>(Entre(0, static_cast<int>(liste.size()) - 1))]
                         .get();
    }

private:
    std::mt19937 gen_;
};

void ExpectTotauxEgaux(const TotauxExacts& tenus, const TotauxExacts& rejoues) {
    EXPECT_EQ(tenus.Sommes, rejoues.Sommes);
    EXPECT_EQ(tenus.TitresHorsLimite, rejoues.TitresHorsLimite);
    EXPECT_EQ(tenus.Solde, rejoues.Solde);
}

} // namespace

// The gate judges a change against the portfolio's totals kept from the changes before it: after
// every operation, accepted or refused, they are the totals a replay of every security gives.
TEST(Document, KeptTotalsAreThoseOfAFullReplayAfterEveryOperation) {
    platform::Clock::SetFixed(platform::EncodeDate(2024, 6, 14) + 0.5);
    // A seed, and how many of the first securities a file left beyond the cents.
    const std::pair<unsigned, int> cas[] = {{1u, 0}, {20240614u, 3}, {777u, 1}};
    for (const auto& [graine, horsLimite] : cas) {
        SCOPED_TRACE(graine);
        Hasard hasard(graine);
        TCorv doc("");
        doc.SetDateLiqP(platform::EncodeDate(2024, 5, 28));
        doc.SetDateLiqC(platform::EncodeDate(2024, 6, 25));
        build::AddBracket(build::Champs(doc).TranchesFrais1, 0, 0.0065f, 500, 0.196f);
        build::AddBracket(build::Champs(doc).TranchesSRD, 0, 0.0025f);
        for (int i = 0; i < 40; ++i) {
            Valeurs* titre =
                build::AddSecurity(doc, std::to_string(1000 + i), "T" + std::to_string(i),
                                   {.cours = hasard.Cours(), .srd = i % 2 == 0});
            // As a file can hold them, beyond the cents for the first ones.
            const int operes = hasard.Entre(0, 6);
            for (int k = 0; k < operes; ++k) {
                const Operes op = hasard.Opere(doc, titre->SRD);
                build::AddTrade(titre, op.Date, op.Sens, op.Quantite,
                                i < horsLimite ? 2000000000 : hasard.Entre(1, 20000), op.Frais1,
                                {.srd = op.SRD, .pointe = hasard.Parfois(2)});
            }
        }
        build::Recompute(doc);
        ExpectTotauxEgaux(doc.Totaux(), TotauxRejoues(doc));

        int acceptees = 0;
        for (int pas = 0; pas < 600; ++pas) {
            Valeurs* titre = hasard.Un(doc.Titres());
            Refus refus;
            const int choix = hasard.Entre(0, 12);
            if (choix <= 2) {
                CoursTitre infos = titre->Infos;
                infos.Cours = hasard.Cours();
                refus = doc.ApplyCours(titre, infos).refus;
            } else if (choix <= 4) {
                refus = doc.AddOpere(titre, hasard.Opere(doc, titre->SRD));
            } else if (choix == 5) {
                if (Operes* op = hasard.Un(titre->Operes))
                    refus = doc.ReplaceOpere(titre, op, hasard.Opere(doc, titre->SRD));
            } else if (choix == 6) {
                if (Operes* op = hasard.Un(titre->Operes))
                    refus = hasard.Parfois(2) ? doc.DeleteOpere(titre, op)
                                              : (doc.PointeOpere(op, true), doc.Purge());
            } else if (choix == 7) {
                refus = doc.AddMvt(hasard.Mouvement());
            } else if (choix == 8) {
                if (Mvt* mvt = hasard.Un(doc.Mouvements()))
                    refus = hasard.Parfois(2) ? doc.DeleteMvt(mvt)
                                              : doc.ReplaceMvt(mvt, hasard.Mouvement());
            } else if (choix == 9) {
                FicheTitre fiche = FicheTitre::De(*titre);
                fiche.Cours = hasard.Cours();
                fiche.SRD = hasard.Parfois(2);
                refus = doc.ReplaceTitre(titre, fiche, titre->Infos.Cours);
            } else if (choix == 10) {
                refus = doc.DiviseTitre(titre, hasard.Entre(2, 10), hasard.Date());
            } else if (choix == 11) {
                // Other fees value every position otherwise.
                ListeTranches frais1;
                build::AddBracket(frais1, 0, 0.001f * static_cast<float>(hasard.Entre(1, 9)), 500,
                                  0.196f);
                doc.ReplaceFrais({}, std::move(frais1), {}, true);
            } else if (doc.SuppressionRefusee(titre)) {
                FicheTitre fiche;
                fiche.Code = "N" + std::to_string(pas);
                fiche.Libelle = "Nouveau " + std::to_string(pas);
                fiche.Cours = hasard.Cours();
                refus = doc.AddTitre(fiche);
            } else {
                doc.DeleteTitre(titre);
            }
            acceptees += refus ? 0 : 1;
            SCOPED_TRACE(pas);
            ExpectTotauxEgaux(doc.Totaux(), TotauxRejoues(doc));
            if (HasFailure())
                break;
        }
        // Both kinds of outcome were met: the limits refused some changes and not all.
        EXPECT_GT(acceptees, 100);
        EXPECT_LT(acceptees, 590);
    }
    platform::Clock::Reset();
}

// Tests and the file reader change the records directly, behind the operations' back: a security
// changed so and then judged, or the securities' list changed so and then added up, is counted
// as it stands, not as the gate last saw it.
TEST(Document, SecuritiesChangedDirectlyAreJudgedAsTheyStand) {
    const auto titre = [](const std::string& code, std::int32_t quantite, std::int32_t cours) {
        auto t = std::make_unique<Valeurs>();
        t->Code = t->Libelle = code;
        t->Infos.Cours = cours;
        build::AddTrade(*t, 45000, 'A', quantite, cours);
        return t;
    };
    struct Cas {
        const char* nom;
        std::function<void(TCorv&)> change;
        bool refuse;
    };
    // A is worth 1 000 000,00 €, B 1 000 000,00 €; the gross valuation holds 21 474 836,47 €.
    // A's quote then goes to 20,00 €: A alone is worth 20 000 000,00 €.
    const std::vector<Cas> cas = {
        {"A's price lowered to 0,01 €", [](TCorv& d) { d.FindTitre("A")->Infos.Cours = 1; }, false},
        {"B's price raised to 2 000,00 €, then recomputed",
         [](TCorv& d) {
             d.FindTitre("B")->Infos.Cours = 200000;
             build::Recompute(d);
         },
         true},
        {"B replaced by C, worth 2 000 000,00 €, then the totals computed",
         [&titre](TCorv& d) {
             auto c = titre("C", 1000, 200000);
             const Valeurs* b = d.FindTitre("B");
             std::erase_if(build::Champs(d).Titres, [b](const auto& t) { return t.get() == b; });
             build::Champs(d).Titres.push_back(std::move(c));
             build::Recompute(d);
         },
         true},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        TCorv d("");
        build::Champs(d).Titres.push_back(titre("A", 1000000, 100));
        build::Champs(d).Titres.push_back(titre("B", 1000, 100000));
        build::Recompute(d);
        // A quote that changes nothing, judged: the totals are kept from here on.
        Valeurs* a = d.FindTitre("A");
        CoursTitre infos = a->Infos;
        ASSERT_EQ(d.ApplyCours(a, infos).refus, Refus{});

        c.change(d);
        infos.Cours = 2000;
        const std::string refus = d.ApplyCours(a, infos).refus.Texte();
        EXPECT_EQ(refus.find("« valorisation brute »") != std::string::npos, c.refuse) << refus;
        EXPECT_EQ(refus.empty(), !c.refuse) << refus;
        ExpectTotauxEgaux(d.Totaux(), TotauxRejoues(d));
    }
}

namespace {

// A document with a held security, a closed one with a realised gain, a trade and a movement,
// whose listener records what each operation tells.
struct Ecoute {
    using Quoi = Changement::Quoi;
    using Recu = std::pair<Quoi, const Valeurs*>;

    TCorv doc{""};
    Valeurs* detenu = nullptr;
    Valeurs* ferme = nullptr;
    Operes* achat = nullptr;
    Mvt* mvt = nullptr;
    std::vector<Recu> recus;

    Ecoute() {
        detenu = build::AddSecurity(doc, "12027", "Alpha", {.cours = 1000});
        ferme = build::AddSecurity(doc, "13000", "Beta", {.cours = 1000});
        achat = build::AddTrade(detenu, 45000, 'A', 10, 1000);
        build::AddTrade(ferme, 45000, 'A', 10, 1000);
        build::AddTrade(ferme, 45005, 'V', 10, 1200);
        mvt = build::AddMovement(doc, 45000, 'C', 500);
        build::Recompute(doc);
        doc.Ecoute([this](const Changement& c) { recus.emplace_back(c.quoi, c.titre); });
    }
    static FicheTitre Fiche(const std::string& code) {
        FicheTitre fiche;
        fiche.Code = code;
        fiche.Libelle = "Gamma";
        return fiche;
    }
    Operes Trade(std::int32_t quantite) const {
        Operes op = *achat;
        op.Quantite = quantite;
        return op;
    }
};

} // namespace

// Whoever listens to the document learns from each operation what it changed, once it is
// changed, and nothing from an operation refused or that finds nothing to change.
TEST(Document, EachOperationTellsTheListenerWhatItChanged) {
    using Quoi = Changement::Quoi;
    using Recus = std::vector<Ecoute::Recu>;
    struct Cas {
        const char* nom;
        std::function<void(Ecoute&)> operation;
        std::function<Recus(Ecoute&)> attendu;
    };
    const auto titre = [](Valeurs* Ecoute::*champ) {
        return [champ](Ecoute& e) { return Recus{{Quoi::Titre, e.*champ}}; };
    };
    const auto seul = [](Quoi quoi) { return [quoi](Ecoute&) { return Recus{{quoi, nullptr}}; }; };
    const auto fiche = [](Ecoute& e, auto change) {
        FicheTitre f = FicheTitre::De(*e.detenu);
        change(f);
        return e.doc.ReplaceTitre(e.detenu, f, e.detenu->Infos.Cours);
    };
    const std::string fichier = testing::TempDir() + "/ecoute.cvx";
    const std::vector<Cas> cas = {
        {"security added", [](Ecoute& e) { EXPECT_EQ(e.doc.AddTitre(Ecoute::Fiche("14000")), ""); },
         [](Ecoute& e) {
             return Recus{{Quoi::Titres, e.doc.FindTitre("14000")}};
         }},
        {"security's market replaced",
         [&](Ecoute& e) { EXPECT_EQ(fiche(e, [](FicheTitre& f) { f.NomBourse = "Lyon"; }), ""); },
         titre(&Ecoute::detenu)},
        {"security's label replaced: sorted again",
         [&](Ecoute& e) { EXPECT_EQ(fiche(e, [](FicheTitre& f) { f.Libelle = "Zeta"; }), ""); },
         [](Ecoute& e) {
             return Recus{{Quoi::Titres, e.detenu}};
         }},
        {"security validated untouched",
         [&](Ecoute& e) { EXPECT_EQ(fiche(e, [](FicheTitre&) {}), ""); }, seul(Quoi::Modifie)},
        {"security deleted, its result booked", [](Ecoute& e) { e.doc.DeleteTitre(e.ferme); },
         [](Ecoute&) {
             return Recus{{Quoi::Mouvements, nullptr}, {Quoi::Titres, nullptr}};
         }},
        {"trade added", [](Ecoute& e) { EXPECT_EQ(e.doc.AddOpere(e.detenu, e.Trade(5)), ""); },
         titre(&Ecoute::detenu)},
        {"trade replaced",
         [](Ecoute& e) { EXPECT_EQ(e.doc.ReplaceOpere(e.detenu, e.achat, e.Trade(5)), ""); },
         titre(&Ecoute::detenu)},
        {"trade deleted", [](Ecoute& e) { EXPECT_EQ(e.doc.DeleteOpere(e.detenu, e.achat), ""); },
         titre(&Ecoute::detenu)},
        {"trade ticked", [](Ecoute& e) { e.doc.PointeOpere(e.achat, true); },
         titre(&Ecoute::detenu)},
        {"trade left unticked", [](Ecoute& e) { e.doc.PointeOpere(e.achat, false); },
         [](Ecoute&) { return Recus{}; }},
        {"split", [](Ecoute& e) { EXPECT_EQ(e.doc.DiviseTitre(e.detenu, 2, 45001), ""); },
         titre(&Ecoute::detenu)},
        {"alarms replaced", [](Ecoute& e) { e.doc.ReplaceAlarmes(e.detenu, {}); },
         titre(&Ecoute::detenu)},
        {"quote applied",
         [](Ecoute& e) {
             CoursTitre infos = e.detenu->Infos;
             infos.Cours = 1100;
             EXPECT_EQ(e.doc.ApplyCours(e.detenu, infos).refus, "");
         },
         titre(&Ecoute::detenu)},
        {"movement added",
         [](Ecoute& e) {
             EXPECT_EQ(e.doc.AddMvt(Mvt{false, 45000, 'D', 100, ""}), "");
         },
         seul(Quoi::Mouvements)},
        {"movement replaced",
         [](Ecoute& e) {
             EXPECT_EQ(e.doc.ReplaceMvt(e.mvt, Mvt{false, 45000, 'C', 100, ""}), "");
         },
         seul(Quoi::Mouvements)},
        {"movement deleted", [](Ecoute& e) { EXPECT_EQ(e.doc.DeleteMvt(e.mvt), ""); },
         seul(Quoi::Mouvements)},
        {"fees replaced", [](Ecoute& e) { e.doc.ReplaceFrais({}, {}, {}, true); },
         seul(Quoi::Frais)},
        {"coverage set", [](Ecoute& e) { e.doc.SetCouverture(2.0f, 3.0f); }, seul(Quoi::Frais)},
        {"purge", [](Ecoute& e) { EXPECT_EQ(e.doc.Purge(), ""); }, seul(Quoi::Titres)},
        {"closed securities transferred", [](Ecoute& e) { e.doc.Transfert(false, ""); },
         [](Ecoute&) {
             return Recus{{Quoi::Mouvements, nullptr}, {Quoi::Titres, nullptr}};
         }},
        {"file bound", [&](Ecoute& e) { e.doc.SetFichier(fichier); }, seul(Quoi::Fichier)},
        {"file saved",
         [&](Ecoute& e) {
             build::Champs(e.doc).Fichier = fichier;
             EXPECT_EQ(e.doc.SaveFile().Quoi, platform::Ecriture::Issue::Ecrite);
             EXPECT_FALSE(e.doc.Modifie());
         },
         seul(Quoi::Fichier)},
        {"file read", [&](Ecoute& e) { e.doc.LoadFile(fichier + ".absent"); }, seul(Quoi::Fichier)},
        {"marked modified", [](Ecoute& e) { e.doc.MarqueModifie(); }, seul(Quoi::Modifie)},
        {"profitability start", [](Ecoute& e) { e.doc.SetDateRent(45000); }, seul(Quoi::Affichage)},
        {"local currency shown", [](Ecoute& e) { e.doc.AfficheMonnaieLocale(true); },
         seul(Quoi::Affichage)},
        {"alarm signalled", [](Ecoute& e) { e.doc.SignaleAlarme(); }, seul(Quoi::Alarme)},
        {"alarm log read with no alarm pending", [](Ecoute& e) { e.doc.AlarmesLues(); },
         [](Ecoute&) { return Recus{}; }},
    };
    for (const Cas& c : cas) {
        SCOPED_TRACE(c.nom);
        Ecoute e;
        c.operation(e);
        EXPECT_EQ(e.recus, c.attendu(e));
    }
}

TEST(Document, ARefusedOperationTellsTheListenerNothing) {
    Ecoute e;
    TCorv autreDoc("");
    Valeurs* etranger = build::AddSecurity(autreDoc, "99999", "Autre");
    Operes* opEtranger = build::AddTrade(etranger, 45000, 'A', 1, 100);
    Mvt horsDocument{false, 45000, 'C', 100, ""};
    FicheTitre existant = FicheTitre::De(*e.detenu);
    existant.Code = e.ferme->Code;
    const std::vector<std::pair<const char*, std::function<Refus()>>> cas = {
        {"security without a code", [&] { return e.doc.AddTitre(Ecoute::Fiche("")); }},
        {"security's code taken", [&] { return e.doc.AddTitre(Ecoute::Fiche("13000")); }},
        {"security renamed to a taken code",
         [&] { return e.doc.ReplaceTitre(e.detenu, existant, e.detenu->Infos.Cours); }},
        {"trade without shares", [&] { return e.doc.AddOpere(e.detenu, e.Trade(0)); }},
        {"trade not the security's",
         [&] { return e.doc.ReplaceOpere(e.detenu, opEtranger, e.Trade(5)); }},
        {"trade deleted not the security's",
         [&] { return e.doc.DeleteOpere(e.detenu, opEtranger); }},
        {"movement of nothing",
         [&] {
             return e.doc.AddMvt(Mvt{false, 45000, 'C', 0, ""});
         }},
        {"movement not the document's", [&] { return e.doc.ReplaceMvt(&horsDocument, *e.mvt); }},
        {"movement deleted not the document's", [&] { return e.doc.DeleteMvt(&horsDocument); }},
        {"split by zero", [&] { return e.doc.DiviseTitre(e.detenu, 0, 45001); }},
    };
    for (const auto& [nom, operation] : cas) {
        SCOPED_TRACE(nom);
        EXPECT_NE(operation(), "");
        EXPECT_TRUE(e.recus.empty());
    }
    // Neither a security that is not the document's nor a save that writes nothing is a change.
    e.doc.DeleteTitre(etranger);
    build::Champs(e.doc).Fichier = testing::TempDir() + "/absent/ecoute.cvx";
    EXPECT_NE(e.doc.SaveFile().Quoi, platform::Ecriture::Issue::Ecrite);
    EXPECT_TRUE(e.recus.empty());
}
