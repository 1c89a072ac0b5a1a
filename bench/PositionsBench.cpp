// Recomputation of every position and of the totals of a large portfolio, as the main window
// does after each change: 2 000 securities, 100 000 trades. And a quote refresh of every
// security of a portfolio, each new price going through the gate of the document's figures.

#include "portfolio/Cv.h"
#include "tests/support/Builders.h"

#include "platform/DateTime.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <string>

namespace {

constexpr int kTitres = 2000;
constexpr int kOperesParTitre = 50;

void AddTranche(ListeTranches& schedule, std::int32_t seuil, float frais, std::int32_t mntMin,
                bool plVal) {
    auto row = std::make_unique<TrancheFrais>();
    row->Seuil = seuil;
    row->Frais = frais;
    row->MntMin = mntMin;
    row->Tva = 0.196f;
    row->PlVal = plVal;
    schedule.push_back(std::move(row));
}

std::unique_ptr<TCorv> BuildPortfolio(int titres = kTitres, int operesParTitre = kOperesParTitre) {
    auto doc = std::make_unique<TCorv>("/tmp/corvane-positions-bench");
    doc->SetDateLiqP(platform::EncodeDate(2024, 5, 28));
    doc->SetDateLiqC(platform::EncodeDate(2024, 6, 25));
    doc->SetDateRent(platform::EncodeDate(2023, 1, 1));
    AddTranche(build::Champs(*doc).TranchesFrais1, 0, 0.0065f, 500, false);
    AddTranche(build::Champs(*doc).TranchesFrais1, 800000, 0.0050f, 0, false);
    AddTranche(build::Champs(*doc).TranchesFrais2, 0, 0.0f, 0, false);
    AddTranche(build::Champs(*doc).TranchesFrais2, 1500000, 0.0015f, 0, true);
    AddTranche(build::Champs(*doc).TranchesSRD, 0, 0.0025f, 0, false);

    std::mt19937 gen(20240614);
    std::uniform_int_distribution<int> jour(0, 3 * 365);
    std::uniform_int_distribution<int> quantite(1, 200);
    std::uniform_int_distribution<int> cours(100, 20000);
    const double debut = platform::EncodeDate(2021, 6, 1);
    for (int i = 0; i < titres; ++i) {
        Valeurs model;
        model.Code = std::to_string(100000 + i);
        model.Libelle = "Titre " + model.Code;
        model.SRD = i % 3 == 0;
        model.Infos.Cours = cours(gen);
        Valeurs* titre = doc->AddTitre(model);
        std::int32_t tenu = 0;
        for (int k = 0; k < operesParTitre; ++k) {
            auto op = std::make_unique<Operes>();
            op->Date = debut + jour(gen);
            op->Quantite = quantite(gen);
            // Mostly long positions, with some sales beyond the holding.
            op->Sens = (tenu > 0 && gen() % 5 < 2) ? 'V' : 'A';
            tenu += op->Sens == 'A' ? op->Quantite : -op->Quantite;
            op->Cours = cours(gen);
            op->SRD = titre->SRD && gen() % 2 == 0;
            op->Pointe = gen() % 2 == 0;
            CalculFrais calcul;
            calcul.SRD = op->SRD;
            calcul.Quantite = op->Quantite;
            calcul.Cours = op->Cours;
            op->Frais = doc->ComputeFrais(calcul);
            op->Frais1 = calcul.Frais1;
            op->Frais2 = calcul.Frais2;
            op->FraisSRD = calcul.FraisSRD;
            titre->Operes.push_back(std::move(op));
        }
    }
    return doc;
}

void BM_RecomputeAllPositions(benchmark::State& state) {
    platform::Clock::SetFixed(platform::EncodeDate(2024, 6, 14) + 0.5);
    const auto doc = BuildPortfolio();
    for (auto _ : state) {
        for (const auto& titre : doc->Titres()) {
            doc->SortOperes(titre.get());
            doc->ComputeTitre(titre.get());
        }
        doc->ComputeTotals();
        doc->ComputeRentabilites(doc->DateRent());
        benchmark::DoNotOptimize(doc->ValorNet());
        benchmark::DoNotOptimize(doc->RentNet());
    }
    state.counters["trades"] = kTitres * kOperesParTitre;
    platform::Clock::Reset();
}
BENCHMARK(BM_RecomputeAllPositions)->Unit(benchmark::kMillisecond);

// One refresh of every quote of a portfolio of state.range(0) securities of 20 trades each:
// each price is new, so each one is judged by the gate and its position recomputed.
void BM_ApplyCoursToEverySecurity(benchmark::State& state) {
    constexpr int kOperes = 20;
    platform::Clock::SetFixed(platform::EncodeDate(2024, 6, 14) + 0.5);
    const auto doc = BuildPortfolio(static_cast<int>(state.range(0)), kOperes);
    for (const auto& titre : doc->Titres()) {
        doc->SortOperes(titre.get());
        doc->ComputeTitre(titre.get());
    }
    doc->ComputeTotals();
    std::int32_t ecart = 1;
    for (auto _ : state) {
        for (const auto& titre : doc->Titres()) {
            CoursTitre infos = titre->Infos;
            infos.Cours += ecart;
            const TCorv::CoursApplique applique = doc->ApplyCours(titre.get(), infos);
            benchmark::DoNotOptimize(applique.alarme);
        }
        ecart = -ecart;
    }
    state.counters["securities"] = static_cast<double>(state.range(0));
    state.counters["trades"] = static_cast<double>(state.range(0) * kOperes);
    platform::Clock::Reset();
}
BENCHMARK(BM_ApplyCoursToEverySecurity)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
