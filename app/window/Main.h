#pragma once

// The main window: the one open portfolio, its commands, its views and the program settings.
// TMainForm's code is split by concern, in this folder:
//   Main.cpp             construction in two stages, pages, status line, closing, hints, drops
//   MainActions.cpp      the table of the commands (Commands.h names them), the menus, tool
//                        bars and pop-up menus built from it
//   MainFile.cpp         the document commands (New, Open, Save, Save as, help, calculator...)
//   MainOptions.cpp      the options command and the write-back of its values
//   MainSettings.cpp     what the window takes from the settings (ProgramSettings.h) at
//                        start and gives back at the end
//   MainViews.cpp        the navigation tree and the views redrawn after every change
//   MainLists.cpp        the window's operations on the record lists (RecordLists.cpp: the
//                        lists of securities, trades and cash movements)
//   MainSummary.cpp      the window's operations on the summaries (SummaryPages.cpp: the
//                        portfolio summary, the securities summary and the repartition)
//   MainTitre.cpp        the window's operations on the security page (SecurityPage.cpp,
//                        SecurityHisto.cpp, SecurityIntraday.cpp: the synthesis, the
//                        intraday and history charts, their periods and the crosshair)
//   MainRefresh.cpp      the quote refresh's commands and what the window does around a walk
//                        (the walk, its HTTP client and timer: QuoteRefresh.cpp; its progress
//                        panel and alarm flash: RefreshPanel.cpp)
//   MainAlarms.cpp       the alarms of the selected security and the alarm log
//   MainEdit.cpp         the commands that delete, tick and select records
//   MainEditDialogs.cpp  the commands that add and change records through their dialogs
//   MainLaunch.cpp       the launchers: statement check, history editor, transfer, import,
//                        printed reports

#include "widgets/UiPrompts.h"
#include "window/Commands.h"
#include "window/PageHost.h"
#include "window/ProgramSettings.h"

#include <QMainWindow>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QChartView;
class QCheckBox;
class QDateEdit;
class QLabel;
class QMenu;
class QPrinter;
class QProgressBar;
class QSlider;
class QSplitter;
class QStackedWidget;
class QTabWidget;
class QTimer;
class QToolBar;
class QToolButton;
class QTreeWidget;

class ChartWidgets;
class QuoteRefresh;
class RecordLists;
class RefreshPanel;
class SecurityPage;
class SummaryPages;
struct QuoteRefreshReport;
struct QuoteRefreshSettings;

class TCorv;
struct Changement;
struct Mvt;
struct Operes;
struct Valeurs;
enum class AskKind : std::int32_t;

// Raised while the window is built when the program cannot start at all (its settings key or
// its data directory is missing); the message is for the user.
class StartupError : public std::runtime_error {
public:
    explicit StartupError(const std::string& message) : std::runtime_error(message) {}
};

class TMainForm : public QMainWindow, public PageHost {
    Q_OBJECT

public:
    // arguments: the command line, program name first. prompts: where message boxes and
    // dialogs go (the desktop's own when null); not owned.
    explicit TMainForm(const QStringList& arguments, UiPrompts* prompts = nullptr,
                       QWidget* owner = nullptr);
    ~TMainForm() override;

    TCorv* Portefeuille() const override { return FPortefeuille.get(); }
    const std::string& InstallDir() const { return FInstallDir; }
    QTimer* RefreshTimer() const { return Timer1; }
    QPrinter* Printer() const { return FPrinter.get(); }
    UiPrompts& Prompts() const override { return *FPrompts; }
    SettingsKeeper& Settings() const override { return *FRegistry; }
    bool SaveSettings() override;

    // Document commands.
    bool ConfirmSave();
    bool OpenPortefeuille(const std::string& path);
    // True, once the user has been told, when the path names something that cannot be opened
    // as a portfolio: it exists but is no file this user can read.
    bool RefuseOpening(const std::string& path);
    void FileNew();
    void FileOpen();
    void FileSave();
    void FileSaveAs();
    void FileExit();
    void DropFiles(const QStringList& paths);
    void HelpContents();
    void CalculetteExecute();
    void HelpAbout();
    void FilePrintSetup();
    void DoParamExecute();

    // Views.
    void BuildTree();
    void RefreshViews(Valeurs* titre = nullptr) override;
    void ShowSecurity(Valeurs* titre) override;
    void BuildRepartColumns();

    // The application's current hint goes to the first panel of the status line.
    void ShowHint(const QString& hint);
    QString CurrentHint() const;
    // The third panel of the status line.
    void ShowReadOut(const QString& text) override;
    QString ReadOut() const override;

    // Runs a command so that no exception reaches the event loop: errors are shown.
    void Guard(const std::function<void()>& command) override;
    void ShowError(const QString& text);
    // Tells, without waiting for the user, what the history loads of the last command found
    // (TCorv::RemarquesHisto), and empties it.
    void TellHistoRemarks();

    // The commands, found by their action name.
    QAction* Action(const QString& name) const;

    // The size of a window that has none stored yet: the tree shows its names and every page
    // shows whole, within room (the screen's free area); and the tree panel's width for it.
    QSize FirstSize(const QSize& room) const;
    int FirstTreeWidth() const;

protected:
    void closeEvent(QCloseEvent* event) override; // FormClose
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Construction.
    void FormCreate();
    void CreateWidgets();
    void CreatePages();
    void CreateStatusLine();
    void CreateActions();
    void CreateMenus();
    void CreateToolBars();
    void CreatePopups();
    void ReadSettings();
    // Gives the window the first size for the sizes the settings do not hold yet.
    void FitFirstSize(const ProgramSettings& reglages);
    void FormDestroy();

    // Document helpers.
    // Listens to the document just taken (New, Open, start-up): what its operations change
    // during a command is redrawn once the command is over.
    void ListenToDocument();
    void NoteChange(const Changement& changement);
    // Redraws what the command's operations changed and no redraw of the command took already:
    // the one security changed, or the whole portfolio.
    void RedrawChanged();
    void SetEuroToggle();
    // The security's history file holds a split that its trades have in the document only.
    void NoteHistoriqueDivise(const Valeurs& titre);
    // Asked once the user declined to save: whether to save after all, since histories are
    // split on disk and their trades would not be. No when there is nothing to ask about.
    QMessageBox::StandardButton ConfirmUnsavedSplits();
    bool SaveTo(const std::string& path);
    // Asks whether to replace the file at path, found changed on disk since the document last
    // read or wrote it: false when the user keeps it (the default answer). Asked with no lock
    // held: the save checks the file again once it has the lock back.
    bool MayReplace(const std::string& path);
    // Tells the user that the portfolio could not be written at path, why, and what follows.
    void ReportSaveFailure(const std::string& path, const std::string& raison,
                           const QString& consequence);
    // Tells the user that the file at path may not be written, and why; true when the user
    // then wants to save under another name.
    bool OfferSaveAs(const std::string& path, const std::string& raison);

    // Runs the command, through Guard, each time the action is triggered.
    void Bind(QAction* action, void (TMainForm::*command)());
    QAction* Act(Commande commande) const { return FCommandes[commande]; }
    QMenu* MenuOf(Menu menu) const { return FCommandes[menu]; }

    // The document and its surroundings.
    std::unique_ptr<SettingsKeeper> FRegistry;
    bool FSettingsFailureTold = false;
    std::unique_ptr<TCorv> FPortefeuille;
    std::string FInstallDir;
    std::unique_ptr<QtPrompts> FOwnPrompts;
    UiPrompts* FPrompts = nullptr;
    std::unique_ptr<QPrinter> FPrinter;

    // What the operations changed during the command under way (Guard), not redrawn yet: the
    // whole portfolio, or these securities.
    struct ARedessiner {
        bool tout = false;
        std::vector<const Valeurs*> titres;
    };
    ARedessiner FARedessiner;
    int FCommandesEnCours = 0; // Guard's depth: a command may run others (a tree rebuilt)

    // Window state that other concerns read.
    Valeurs* FSelTitre = nullptr;
    int FSplitWidth = 144; // width of the left panel while the window has not been laid out
    bool FLaidOut = false; // shown at least once: the widgets' sizes are what the user saw

    // Widgets.
    QSplitter* Splitter = nullptr;
    QWidget* PartGauche = nullptr;
    QLabel* LibMon = nullptr;
    QTreeWidget* LT1 = nullptr;
    QStackedWidget* Pages = nullptr;
    QTabWidget* PgPort = nullptr;
    QTabWidget* PgCash = nullptr;
    QTabWidget* PgTitre = nullptr;
    QTabWidget* PageCtl1 = nullptr;
    QLabel* StatusPanel0 = nullptr;
    QProgressBar* StatusPanel1 = nullptr;
    QLabel* StatusPanel2 = nullptr;
    QTimer* Timer1 = nullptr;

    // The commands and the menus built from them.
    CommandTable FCommandes;

    // Quote refresh (QuoteRefresh.h, which walks; RefreshPanel.h, which shows it; the window's
    // side in MainRefresh.cpp): the commands, what waits for the end of a walk, and the redraw
    // and report after it.
public:
    void UpdateCours(Valeurs* only, bool forced, std::optional<AskKind> depth);
    void Timer1Timer();
    void TimeLogsTimer();
    // The walk's settings, as the settings file holds them now.
    QuoteRefreshSettings RefreshSettings() const;
    void Misejourcomplte1Click();
    void RafCmpCoursExecute();
    void RafCmpIntraExecute();
    void RafCmpHistoExecute();
    void RafValExecute();
    void RafValCoursExecute();
    void RafValIntraExecute();
    void RafvalHistExecute();
    QuoteRefresh& Refresh() const;
    RefreshPanel& RefreshStatus() const;
    bool Refreshing() const;
    QTimer* AlarmTimer() const { return TimeLogs; }

private:
    void CreateRefresh();
    // The walk is done with titre: what shows it is redrawn.
    void ShowRefreshedTitre(Valeurs* titre);
    void RefreshEnded(QuoteRefreshReport report);
    bool RefuseCloseWhileRefreshing(QCloseEvent* event);
    // True, once the status line has said why, when a walk is under way and the command
    // named must wait for its end.
    bool RefuseWhileRefreshing(const QString& commande);
    bool RefuseWhileRefreshing(const QAction* commande);
    // The commands that wait for the end of a walk, and the busy look of their buttons.
    std::vector<QAction*> RefusedWhileRefreshing() const;
    void MarkRefused(bool walking);

    std::unique_ptr<QuoteRefresh> FRefresh;
    RefreshPanel* FRefreshPanel = nullptr;
    // The flash of a waiting alarm, which a price typed in the security dialog also starts.
    QTimer* TimeLogs = nullptr;
    bool FCloseAfterRefresh = false;

    // Views: the tree and the pages it shows (MainViews.cpp), the record lists (RecordLists.h)
    // and the summaries (SummaryPages.h), which own their widgets.
public:
    void ClearViews();
    Valeurs* SelectedTitre() const override;
    void FillTitres();
    void FillOperes(Valeurs* titre);
    void FillCash();
    void ShowPortefeuille();
    void ShowRepartition();
    void FillRepart();
    void CommuteExecute();
    // New column ids of the repartition list, validated in the column chooser: the list is
    // rebuilt, and the ids are saved in COLREP2 when the user agrees.
    void ColRepChanged(const std::array<std::uint8_t, kColRepSize>& ids);

private:
    void CreateViews();
    void SetUpTree();
    void ConnectTreeAndPickers();
    void LT1Change();
    void PageCtl1Change();
    // Recomputes titre alone and redraws its pages: what shows the whole portfolio stays.
    void RefreshTitre(Valeurs* titre);

    RecordLists* FListes = nullptr;
    SummaryPages* FSyntheses = nullptr;
    bool FBuildingTree = false;
    std::uint8_t TreeSelKind = 0; // kind of node selected when the last rebuild began

    // The security page: its synthesis with the intraday chart, its history charts
    // (SecurityPage.h, which owns their widgets, periods and crosshairs).
public:
    void ShowTitre(Valeurs* titre);
    void ShowGraphiques(Valeurs* titre);
    // Inverts the crosshair at (x, y) in the chart's viewport: twice at one place erases it.
    void DrawCrosshair(QChartView* chart, int x, int y);
    double DateRentabilite() const override;

private:
    SecurityPage* FTitrePage = nullptr;

    // Alarms (MainAlarms.cpp): the alarms of the selected security, the alarm log, and the
    // check after a new price.
public:
    void ActAlarmeExecute();
    void ViewLogsExecute();
    // Checks the alarms of a security whose price changed. True when an alarm fired and its
    // line reached the log, so that the log viewer will show it: the caller then sets the
    // pending-alarm flag. Fired alarms that the log did not take are kept for
    // ReportUnloggedAlarms.
    bool CheckAlarmesLogged(TCorv& doc, Valeurs* titre);
    // Tells the user, in one message, of the fired alarms kept since the last report; nothing
    // when there are none. Called once a command's checks are over, so that a refresh walk
    // with many of them says it once.
    void ReportUnloggedAlarms();

private:
    // Fired alarms that did not reach a log: the log they were meant for (empty for a document
    // never saved) and their line.
    std::vector<std::pair<std::string, std::string>> FAlarmesNonJournalisees;

    // Editing (MainEdit.cpp, MainEditDialogs.cpp): the commands that add, change and delete
    // securities, trades and cash movements, tick trades and purge the ticked ones.
public:
    void AddValExecute();
    void ModifValExecute();
    void delvalExecute();
    void AddOpereExecute();
    void UpdOpExecute();
    void DelOpereExecute();
    void DPointer1Click();
    void AddCashExecute();
    void UpdCashExecute();
    void DelCashExecute();
    void Purge1Click();
    // The records of the selected rows of the trade and cash lists, or null.
    Operes* SelectedOpere() const;
    Mvt* SelectedMvt() const;

private:
    // The Delete key, the double click and the pop-up menu of the tree and of the trade and
    // cash lists run the editing commands.
    void ConnectEditingCommands();
    // False when there is no document, or when a walk is under way: the status line then
    // says that the command named was refused.
    bool EditingAllowed(const QAction* commande);
    void ForgetTradeRows();

    Operes* FEditOpere = nullptr; // the trade that the trade dialog modifies; null: it adds one

    // Launchers (MainLaunch.cpp): the statement check, the history editor with the split of
    // trades, the transfer of the portfolio into a new file, the history import and the
    // printed reports.
public:
    void CtlRelExecute();
    void HistoExecute();
    void ActTransfertExecute();
    void Importationdhistoriques1Click();
    void EdiPortExecute();
    void EditTitreExecute();
    void EditValExecute();
};

extern TMainForm* MainForm;
