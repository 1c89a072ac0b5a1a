// Deleting every tenth entry of the alarm-log viewer, through its Supprimer button as the user
// gives it, at 10 000 and 100 000 entries: the rows leave the list and the entries are marked
// in one pass, so the time grows with the entries (n log n), not with their square.

#include "bench/WindowBench.h"
#include "dialogs/AlarmLogDialog.h"

#include "portfolio/Cv.h"

#include "tests/support/Builders.h"
#include "tests/support/TempFolder.h"

#include <QApplication>
#include <QItemSelection>
#include <QPushButton>
#include <QTreeWidget>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>

namespace {

// A log of n firings, one a minute over successive days.
void EcritJournal(const std::string& chemin, int n) {
    std::ofstream f(chemin, std::ios::binary | std::ios::trunc);
    for (int i = 0; i < n; ++i) {
        const int jour = 1 + i / 1440 % 28;
        const int mois = 1 + i / (1440 * 28) % 12;
        char ligne[160];
        std::snprintf(ligne, sizeof ligne,
                      "%c|%02d/%02d/2025|%02d:%02d:00|%06d|Valeur %d|Le cours du titre est "
                      "supérieur  à %d,00|*\n",
                      i % 2 == 0 ? 'A' : 'V', jour, mois, i / 60 % 24, i % 60, 100000 + i % 500,
                      i % 500, 10 + i % 90);
        f << ligne;
    }
}

void BM_DeleteEveryTenthEntry(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    const TempFolder dossier;
    TCorv doc(dossier.Path().string());
    doc.SetFichier(dossier.File("gros.cvx"));
    EcritJournal(TCorv::LogPath(doc.Fichier()), n);
    BenchPrompts prompts;
    for (auto _ : state) {
        state.PauseTiming();
        TFLogs vue(nullptr, &doc, prompts);
        if (vue.Liste->topLevelItemCount() != n) {
            state.SkipWithError("le journal n'a pas été lu");
            break;
        }
        QItemSelection choix;
        QAbstractItemModel* modele = vue.Liste->model();
        for (int r = 0; r < n; r += 10)
            choix.select(modele->index(r, 0), modele->index(r, modele->columnCount() - 1));
        vue.Liste->selectionModel()->select(choix, QItemSelectionModel::Select);
        state.ResumeTiming();
        vue.Supprimer->click();
        state.PauseTiming();
        if (vue.Liste->topLevelItemCount() != n - (n + 9) / 10) {
            state.SkipWithError("les lignes choisies n'ont pas été supprimées");
            break;
        }
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeleteEveryTenthEntry)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    return RunWindowBenchmarks(argc, argv);
}
