// Opening a portfolio of 2 000 securities and 1 000 000 trades in the main window, through
// its Open command as the user gives it, until the window has nothing left to do: the file
// read, the tree built and every event that this posted handled. The aim is under a second.

#include "bench/WindowBench.h"
#include "window/Main.h"
#include "window/ProgramSettings.h"

#include "platform/Settings.h"
#include "portfolio/Cv.h"

#include "tests/support/Builders.h"
#include "tests/support/TempFolder.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

constexpr int kTitres = 2000;
constexpr int kOperesParTitre = 500;

// Nothing may ask the user anything while measuring, but the name of the file to open. A
// message (a remark on opening the file) is answered, as an exception cannot cross the event
// loop, and kept: the run then reports it as an error rather than timing an opening that is
// not the one meant.
class OpenOnly final : public BenchPrompts {
public:
    explicit OpenOnly(QString fichier) : fichier_(std::move(fichier)) {}
    QMessageBox::StandardButton Message(QWidget*, const QString& title, const QString& text,
                                        QMessageBox::Icon, QMessageBox::StandardButtons) override {
        if (message_.isEmpty())
            message_ = title + " : " + text;
        return QMessageBox::Ok;
    }
    // The first message shown, empty when none was.
    const QString& FirstMessage() const { return message_; }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return fichier_; }

private:
    QString fichier_;
    QString message_;
};

void Remplit(TCorv& doc) {
    build::Champs(doc).TranchesFrais1.push_back(std::make_unique<TrancheFrais>());
    build::Champs(doc).TranchesSRD.push_back(std::make_unique<TrancheFrais>());
    for (int t = 0; t < kTitres; ++t) {
        auto v = std::make_unique<Valeurs>();
        v->Code = std::to_string(100000 + t);
        v->Libelle = "Valeur " + std::to_string(t);
        v->NomBourse = "Paris";
        v->Activite = "Secteur " + std::to_string(t % 17);
        v->SRD = t % 2 == 0;
        // Small trades: a million of them must keep every total of the portfolio within what
        // its 32-bit fields hold (21 474 836,47 €), or opening it shows a remark.
        v->Infos.Cours = 100 + t % 100;
        v->Infos.Date = 45000 + t % 30;
        v->Infos.Heure = 0.7;
        for (int o = 0; o < kOperesParTitre; ++o) {
            auto op = std::make_unique<Operes>();
            op->Date = 40000 + o * 7 + t % 7;
            op->Sens = o % 3 == 2 ? 'V' : 'A';
            op->Quantite = 1 + o % 4;
            op->Cours = 100 + o % 50 + t % 50;
            op->Frais1 = 5 + o % 5;
            op->Frais2 = 1;
            op->SRD = o % 4 == 0;
            op->FraisSRD = op->SRD ? 2 : 0;
            op->Frais = op->FraisSRD + op->Frais1 + op->Frais2;
            v->Operes.push_back(std::move(op));
        }
        build::Champs(doc).Titres.push_back(std::move(v));
    }
}

// A data folder whose settings name it, and the portfolio file in it.
class Dossier {
public:
    Dossier() {
        setenv("XDG_CONFIG_HOME", folder_.File("config").c_str(), 1);
        const fs::path data = folder_.Path() / "data";
        fs::create_directories(data / "historique");
        fs::create_directories(data / "intraday");
        SetUpInstall(data.string(), true);
        TCorv source(data.string());
        Remplit(source);
        source.SetFichier(folder_.File("gros.cvx"));
        if (const platform::Ecriture sauvee = source.SaveFile(); !sauvee.Ecrite())
            throw std::runtime_error("gros.cvx : " + sauvee.Raison);
        fichier_ = source.Fichier();
    }
    Dossier(const Dossier&) = delete;
    Dossier& operator=(const Dossier&) = delete;

    const std::string& Fichier() const { return fichier_; }

private:
    const TempFolder folder_;
    std::string fichier_;
};

// Until the event queue is empty: a zero timer fires once the events posted before it are
// handled; a second round handles whatever those posted in turn.
void JusquAuRepos() {
    for (int tour = 0; tour < 2; ++tour) {
        bool vide = false;
        QTimer::singleShot(0, [&vide] { vide = true; });
        while (!vide)
            QApplication::processEvents(QEventLoop::AllEvents);
    }
}

void BM_OpenMillionTrades(benchmark::State& state) {
    const Dossier dossier;
    OpenOnly prompts(QString::fromStdString(dossier.Fichier()));
    std::size_t operes = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TMainForm>(QStringList{"corvane"}, &prompts);
        form->resize(1280, 900);
        form->show();
        JusquAuRepos();
        state.ResumeTiming();
        form->Action("FileOpen")->trigger();
        JusquAuRepos();
        state.PauseTiming();
        if (!prompts.FirstMessage().isEmpty()) {
            state.SkipWithError(prompts.FirstMessage().toStdString().c_str());
            break;
        }
        const TCorv* doc = form->Portefeuille();
        if (doc == nullptr || doc->Titres().size() != kTitres) {
            state.SkipWithError("le portefeuille n'a pas été ouvert");
            break;
        }
        operes = 0;
        for (const auto& titre : doc->Titres())
            operes += titre->Operes.size();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["operes"] = static_cast<double>(operes);
}
BENCHMARK(BM_OpenMillionTrades)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
