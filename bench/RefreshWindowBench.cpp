// The window's side of a full quote refresh of a portfolio of n securities, offscreen, with a
// security's page shown as the user left it: for each security a new quote goes into the
// document and the walk tells the window that it is done with it, then the walk ends and the
// window redraws. The fetching is not measured: the quote-page library and the HTTP client
// have their own benchmarks. The counter document_ms is the document's share of a refresh (the
// quotes taken, their securities recomputed); the rest is the window's. Beside it, a click in
// the tree on a security, which changes nothing in the document.

#include "bench/WindowBench.h"
#include "window/Main.h"
#include "window/ProgramSettings.h"
#include "window/QuoteRefresh.h"

#include "platform/Settings.h"
#include "portfolio/Cv.h"

#include "tests/support/Builders.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kOperesParTitre = 4;

// n securities, every third one followed without being held, a few trades each.
void Remplit(TCorv& doc, int titres) {
    build::Champs(doc).TranchesFrais1.push_back(std::make_unique<TrancheFrais>());
    build::Champs(doc).TranchesSRD.push_back(std::make_unique<TrancheFrais>());
    for (int t = 0; t < titres; ++t) {
        auto v = std::make_unique<Valeurs>();
        v->Code = std::to_string(100000 + t);
        v->Libelle = "Valeur " + std::to_string(t);
        v->NomBourse = t % 5 == 0 ? "Nasdaq" : "Paris";
        v->Activite = "Secteur " + std::to_string(t % 17);
        v->SuiviAuto = true;
        v->Infos.Cours = 1000 + t % 100;
        v->Infos.Date = 45000;
        v->Infos.Heure = 0.7;
        if (t % 3 != 2) {
            for (int o = 0; o < kOperesParTitre; ++o) {
                auto op = std::make_unique<Operes>();
                op->Date = 44000 + o * 30;
                op->Sens = o == kOperesParTitre - 1 ? 'V' : 'A';
                op->Quantite = 2;
                op->Cours = 900 + o * 10 + t % 50;
                op->Frais1 = 5;
                op->Frais = op->Frais1;
                v->Operes.push_back(std::move(op));
            }
        }
        build::Champs(doc).Titres.push_back(std::move(v));
    }
}

// The main window on a data folder, the portfolio of n securities opened in it, its first
// held security shown on its synthesis tab.
class Fenetre {
public:
    explicit Fenetre(int titres) {
        setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
        const fs::path data = folder_.Path() / "data";
        fs::create_directories(data / "historique");
        fs::create_directories(data / "intraday");
        SetUpInstall(data.string(), true);
        TCorv source(data.string());
        Remplit(source, titres);
        source.SetFichier(folder_.File("cotes.cvx"));
        if (const platform::Ecriture sauvee = source.SaveFile(); !sauvee.Ecrite())
            throw std::runtime_error("cotes.cvx : " + sauvee.Raison);

        form_ = std::make_unique<TMainForm>(QStringList{"corvane"}, &prompts_);
        form_->resize(1280, 900);
        form_->show();
        if (!form_->OpenPortefeuille(source.Fichier()) ||
            form_->Portefeuille()->Titres().size() != static_cast<std::size_t>(titres))
            throw std::runtime_error("le portefeuille n'a pas été ouvert");
        arbre_ = form_->findChild<QTreeWidget*>("LT1");
        const QTreeWidgetItem* detenus = arbre_->topLevelItem(0)->child(1);
        if (detenus->childCount() < 2)
            throw std::runtime_error("l'arbre ne montre pas les titres détenus");
        premier_ = detenus->child(0);
        second_ = detenus->child(1);
        form_->findChild<QTabWidget*>("PageCtl1")->setCurrentIndex(0);
        arbre_->setCurrentItem(premier_);
        JusquAuRepos();
    }

    TMainForm& Form() const { return *form_; }
    TCorv& Doc() const { return *form_->Portefeuille(); }
    // Selects the other of the two first held securities.
    void Clique() {
        arbre_->setCurrentItem(arbre_->currentItem() == premier_ ? second_ : premier_);
    }
    bool PageDeTitre() const { return form_->SelectedTitre() != nullptr; }

    // Until the event queue is empty: a zero timer fires once the events posted before it are
    // handled.
    static void JusquAuRepos() {
        bool vide = false;
        QTimer::singleShot(0, [&vide] { vide = true; });
        while (!vide)
            QApplication::processEvents(QEventLoop::AllEvents);
    }

private:
    const TempFolder folder_;
    BenchPrompts prompts_;
    std::unique_ptr<TMainForm> form_;
    QTreeWidget* arbre_ = nullptr;
    QTreeWidgetItem* premier_ = nullptr;
    QTreeWidgetItem* second_ = nullptr;
};

// One full refresh: every security gets a new quote, in the walk's order, and the window hears
// of each as the walk tells it; then the walk's end.
void BM_FullRefreshWindow(benchmark::State& state) {
    const int titres = static_cast<int>(state.range(0));
    Fenetre fenetre(titres);
    QuoteRefresh& walk = fenetre.Form().Refresh();
    std::int32_t pas = 1;
    // The document's share: the quotes taken, each security recomputed.
    std::chrono::steady_clock::duration document{};
    for (auto _ : state) {
        state.PauseTiming();
        // The walk keeps its list of securities: the window may sort the document's meanwhile.
        std::vector<Valeurs*> ordre;
        for (const auto& titre : fenetre.Doc().Titres())
            ordre.push_back(titre.get());
        state.ResumeTiming();
        emit walk.Started();
        for (Valeurs* titre : ordre) {
            CoursTitre infos = titre->Infos;
            infos.Cours += pas;
            infos.Variation = static_cast<float>(pas);
            const auto debut = std::chrono::steady_clock::now();
            const bool refuse = static_cast<bool>(fenetre.Doc().ApplyCours(titre, infos).refus);
            document += std::chrono::steady_clock::now() - debut;
            if (refuse) {
                state.SkipWithError("un cours a été refusé");
                return;
            }
            emit walk.TitreRefreshed(titre);
        }
        emit walk.Ended(QuoteRefreshReport{});
        Fenetre::JusquAuRepos();
        pas = -pas;
    }
    if (!fenetre.PageDeTitre())
        state.SkipWithError("la page du titre n'est plus montrée");
    state.counters["titres"] = titres;
    state.counters["document_ms"] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(document).count(),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FullRefreshWindow)
    ->Arg(1000)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// A click in the tree on a security, the other one of two, nothing changed in the document.
void BM_TreeClickOnSecurity(benchmark::State& state) {
    const int titres = static_cast<int>(state.range(0));
    Fenetre fenetre(titres);
    for (auto _ : state) {
        fenetre.Clique();
        Fenetre::JusquAuRepos();
    }
    if (!fenetre.PageDeTitre())
        state.SkipWithError("la page du titre n'est pas montrée");
    state.counters["titres"] = titres;
}
BENCHMARK(BM_TreeClickOnSecurity)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
