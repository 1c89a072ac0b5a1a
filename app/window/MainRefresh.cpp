// The window's side of the quote refresh (the walk itself is QuoteRefresh): its eight
// commands, the commands refused while a walk waits on a request, the redraw of each security
// as the walk is done with it, and, once a walk is over, the whole redraw and what the walk has
// to tell.

#include "window/Main.h"

#include "window/QuoteRefresh.h"
#include "window/RecordLists.h"
#include "window/RefreshPanel.h"
#include "window/SummaryPages.h"

#include "portfolio/Cv.h"
#include "quotescan/AskWeb.h"

#include <QAbstractButton>
#include <QAction>
#include <QCloseEvent>
#include <QStatusBar>
#include <QTimer>

#include <iterator>
#include <optional>

void TMainForm::CreateRefresh() {
    const auto document = [this] { return FPortefeuille.get(); };
    FRefresh = std::make_unique<QuoteRefresh>(document);
    FRefresh->SetSettings([this] { return RefreshSettings(); });
    FRefreshPanel = new RefreshPanel(RefreshPanel::Widgets{.window = this,
                                                           .statusLine = statusBar(),
                                                           .progressPanel = StatusPanel1,
                                                           .requestPanel = StatusPanel2,
                                                           .viewLogs = Act(Commande::ViewLogs)},
                                     document, this);
    FRefreshPanel->Follow(*FRefresh);
    connect(FRefresh.get(), &QuoteRefresh::Started, this, [this] { MarkRefused(true); });
    connect(FRefresh.get(), &QuoteRefresh::TitreRefreshed, this, [this](Valeurs* titre) {
        try {
            ShowRefreshedTitre(titre);
        } catch (...) {
            FRefresh->StopOnError();
        }
    });
    connect(FRefresh.get(), &QuoteRefresh::Ended, this,
            [this](const QuoteRefreshReport& report) { RefreshEnded(report); });
    Timer1 = FRefresh->RefreshTimer();
    TimeLogs = FRefreshPanel->AlarmTimer();
}

QuoteRefreshSettings TMainForm::RefreshSettings() const {
    const ProgramSettings& lus = FRegistry->Values();
    QuoteRefreshSettings reglages;
    reglages.site = lus.Http;
    reglages.profondeur = static_cast<AskKind>(lus.MajType);
    reglages.automatique = lus.Maj;
    reglages.minutes = lus.Temps;
    if (lus.Proxy) {
        reglages.proxy = QString::fromStdString(lus.ProxyName);
        reglages.proxyPort = lus.ProxyPort;
    }
    return reglages;
}

QuoteRefresh& TMainForm::Refresh() const {
    return *FRefresh;
}

RefreshPanel& TMainForm::RefreshStatus() const {
    return *FRefreshPanel;
}

bool TMainForm::Refreshing() const {
    return FRefresh->Refreshing();
}

// The refresh's handlers: the walk and the panel do the work.

void TMainForm::UpdateCours(Valeurs* only, bool forced, std::optional<AskKind> depth) {
    FRefresh->UpdateCours(only, forced, depth);
}

void TMainForm::Timer1Timer() {
    FRefresh->Timer1Timer();
}

void TMainForm::TimeLogsTimer() {
    FRefreshPanel->TimeLogsTimer();
}

// The commands. Those of the selected security do nothing without a selection.

void TMainForm::Misejourcomplte1Click() {
    FRefresh->Misejourcomplte1Click();
}

void TMainForm::RafCmpCoursExecute() {
    UpdateCours(nullptr, false, AskKind::Quote);
}

void TMainForm::RafCmpIntraExecute() {
    UpdateCours(nullptr, false, AskKind::Intraday);
}

void TMainForm::RafCmpHistoExecute() {
    UpdateCours(nullptr, false, AskKind::History);
}

namespace {

// The selected security, refreshed even when it is not followed automatically.
void RefreshSelected(TMainForm& form, std::optional<AskKind> depth) {
    if (form.Portefeuille() == nullptr)
        return;
    if (Valeurs* titre = form.SelectedTitre())
        form.UpdateCours(titre, true, depth);
}

} // namespace

void TMainForm::RafValExecute() {
    RefreshSelected(*this, std::nullopt);
}

void TMainForm::RafValCoursExecute() {
    RefreshSelected(*this, AskKind::Quote);
}

void TMainForm::RafValIntraExecute() {
    RefreshSelected(*this, AskKind::Intraday);
}

void TMainForm::RafvalHistExecute() {
    RefreshSelected(*this, AskKind::History);
}

void TMainForm::ShowRefreshedTitre(Valeurs* titre) {
    // Only this security changed: its rows, and its pages when they are shown. The totals, and
    // every view that a total or the order of the securities makes, wait for the end of the
    // walk, which redraws them once rather than once per security.
    FListes->ShowTitreRow(titre);
    FSyntheses->ShowRepartRow(titre);
    if (titre == SelectedTitre())
        PageCtl1Change();
}

void TMainForm::RefreshEnded(QuoteRefreshReport report) {
    MarkRefused(false);
    try {
        if (FPortefeuille) {
            RefreshViews(nullptr);
            FPortefeuille->MarqueModifie();
        }
    } catch (...) {
        report.NoteError();
    }
    FAlarmesNonJournalisees.insert(FAlarmesNonJournalisees.end(),
                                   std::make_move_iterator(report.alarmesNonJournalisees.begin()),
                                   std::make_move_iterator(report.alarmesNonJournalisees.end()));
    ReportUnloggedAlarms();
    // Told without waiting for the user: a timed refresh goes on following the quotes. Each
    // walk's report replaces the last one's, so that a refresh failing at every tick keeps to
    // one window.
    if (const QString problemes = report.Text(); !problemes.isEmpty())
        FPrompts->NoticeInPlace(this, "QuoteRefreshReport", "Corvane", problemes,
                                report.erreurs.isEmpty() ? QMessageBox::Warning
                                                         : QMessageBox::Critical);
    TellHistoRemarks();
    if (FCloseAfterRefresh) {
        // The user asked to close while the walk ran: ask again now that it is over
        // and told.
        FCloseAfterRefresh = false;
        QTimer::singleShot(0, this, [this] { close(); });
    }
}

std::vector<QAction*> TMainForm::RefusedWhileRefreshing() const {
    using C = Commande;
    const QList<QAction*> actions =
        FCommandes.Actions({C::FileNew,     C::FileOpen,     C::FileExit,
                            C::AddVal,      C::ModifVal,     C::delval,
                            C::AddOpere,    C::UpdOp,        C::DelOpere,
                            C::DPointer1,   C::AddCash,      C::UpdCash,
                            C::DelCash,     C::Purge1,       C::CtlRel,
                            C::Histo,       C::ActTransfert, C::Importationdhistoriques1,
                            C::MajComp,     C::RafCmpCours,  C::RafCmpIntra,
                            C::RafCmpHisto, C::RafVal,       C::RafValCours,
                            C::RafValIntra, C::RafvalHist});
    return {actions.begin(), actions.end()};
}

void TMainForm::MarkRefused(bool walking) {
    // The window stays free during a walk; only the buttons of the commands that wait for
    // its end show that they are busy.
    for (QAction* action : RefusedWhileRefreshing()) {
        for (QObject* objet : action->associatedObjects()) {
            auto* bouton = qobject_cast<QAbstractButton*>(objet);
            if (bouton == nullptr)
                continue;
            if (walking)
                bouton->setCursor(Qt::WaitCursor);
            else
                bouton->unsetCursor();
        }
    }
}

bool TMainForm::RefuseWhileRefreshing(const QString& commande) {
    if (!Refreshing())
        return false;
    ShowHint(QString("« %1 » refusé : la mise à jour des cours est en cours.").arg(commande));
    return true;
}

bool TMainForm::RefuseWhileRefreshing(const QAction* commande) {
    return RefuseWhileRefreshing(QString(commande->text()).remove('&'));
}

bool TMainForm::RefuseCloseWhileRefreshing(QCloseEvent* event) {
    if (!Refreshing())
        return false;
    // The walk holds records of the document: the window closes once it is over.
    FCloseAfterRefresh = true;
    ShowHint(QString("La fenêtre se fermera à la fin de la mise à jour des cours."));
    event->ignore();
    return true;
}
