// The document commands: New, Open, Save, Save As, Exit, the drop of a file, and the commands
// that reach outside the document (help page, calculator, about box, printer set-up).

#include "window/Main.h"
#include "window/SummaryPages.h"

#include "dialogs/AboutBox.h"
#include "widgets/QtDates.h"

#include "platform/ConversionError.h"
#include "platform/TextFile.h"
#include "portfolio/Cv.h"

#include <QAction>
#include <QDateEdit>
#include <QFileInfo>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <system_error>
#include <vector>

namespace {

const char* const kFiltreOuvrir = "Fichier Corvane (*.cvx)";
const char* const kFiltreEnregistrer = "Fichier Corvane (*.cvx)";

// A path that names nothing yet starts a new document bearing it; anything else must be a
// file this user can read: a folder or a device would otherwise become an empty document that
// the next save writes over.
bool Ouvrable(const std::string& path) {
    if (platform::IsReadableRegularFile(path))
        return true;
    std::error_code erreur;
    return !std::filesystem::exists(path, erreur) && !erreur;
}

// What the reader found in a file that the program would not have written, in one message:
// the first findings, then how many more, so that a damaged file does not fill the screen.
QString Remarques(const std::vector<std::string>& remarques) {
    constexpr std::size_t kMontrees = 20;
    QString texte("Le portefeuille est ouvert, mais son fichier contient ce que Corvane "
                  "n'écrit pas ainsi :");
    for (std::size_t i = 0; i < remarques.size() && i < kMontrees; ++i)
        texte += '\n' + QString::fromStdString(remarques[i]);
    if (remarques.size() > kMontrees)
        texte += QString("\n… et %1 autres remarques.").arg(remarques.size() - kMontrees);
    return texte;
}

} // namespace

bool TMainForm::ConfirmSave() {
    if (!FPortefeuille || !FPortefeuille->Modifie())
        return true;
    QMessageBox::StandardButton reponse = FPrompts->Message(
        this, QString(), QString("Le portefeuille a été modifié.Souhaitez-vous le sauvegarder?"),
        QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    if (reponse == QMessageBox::No)
        reponse = ConfirmUnsavedSplits();
    if (reponse == QMessageBox::Yes) {
        FileSave();
        return FPortefeuille == nullptr || !FPortefeuille->Modifie();
    }
    return reponse == QMessageBox::No;
}

void TMainForm::NoteHistoriqueDivise(const Valeurs& titre) {
    FPortefeuille->NoteHistoriqueDivise(titre.Code + " - " + titre.Libelle);
}

QMessageBox::StandardButton TMainForm::ConfirmUnsavedSplits() {
    const std::vector<std::string>& divises = FPortefeuille->HistoriquesDivises();
    if (divises.empty())
        return QMessageBox::No;
    QStringList noms;
    for (const std::string& nom : divises)
        noms << QString("« %1 »").arg(QString::fromStdString(nom));
    const QString texte =
        divises.size() == 1
            ? QString("L'historique de la valeur %1 est déjà divisé dans son fichier, mais ses "
                      "opérés ne le sont que dans le portefeuille, qui n'est pas sauvegardé.\n"
                      "Sans sauvegarde, les opérés resteront non divisés face à un historique "
                      "divisé, et refaire la division diviserait l'historique une seconde fois.")
                  .arg(noms.constFirst())
            : QString("Les historiques des valeurs %1 sont déjà divisés dans leurs fichiers, "
                      "mais leurs opérés ne le sont que dans le portefeuille, qui n'est pas "
                      "sauvegardé.\nSans sauvegarde, les opérés resteront non divisés face à des "
                      "historiques divisés, et refaire les divisions diviserait les historiques "
                      "une seconde fois.")
                  .arg(noms.join(", "));
    return FPrompts->Ask(this, "Corvane",
                         texte + QString("\n\nSauvegarder le portefeuille ?\n\nNon abandonne "
                                         "les modifications du portefeuille ; Annuler le garde "
                                         "ouvert."),
                         QMessageBox::Warning,
                         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                         QMessageBox::Cancel);
}

bool TMainForm::RefuseOpening(const std::string& path) {
    if (Ouvrable(path))
        return false;
    FPrompts->Message(this, "Corvane", "Ouverture du fichier impossible", QMessageBox::Warning,
                      QMessageBox::Ok);
    return true;
}

// The caller has the program key open.
bool TMainForm::OpenPortefeuille(const std::string& path) {
    if (RefuseOpening(path))
        return false;
    auto nouveau = std::make_unique<TCorv>(FInstallDir);
    std::vector<std::string> remarques;
    try {
        nouveau->LoadFile(path, &remarques);
    } catch (const platform::ConversionError& erreur) {
        // The reader's line says where the file is to be mended, and what it found there.
        FPrompts->Message(this, "Corvane",
                          QString("Format de fichier incorrect!\n") +
                              QString::fromStdString(erreur.what()),
                          QMessageBox::Warning, QMessageBox::Ok);
        return false;
    }
    nouveau->LoadSettings(FRegistry->Values().Document);
    // A file can hold figures beyond what the document's fields hold: they are shown as the
    // fields hold them, and the user is told which.
    for (std::string& phrase : nouveau->SommesInexactes())
        remarques.push_back(std::move(phrase));
    FPortefeuille = std::move(nouveau);
    ListenToDocument();
    FSyntheses->ShowDatesLiquidation(FPortefeuille->DateLiqP(), FPortefeuille->DateLiqC());
    setWindowTitle(QString::fromStdString(FPortefeuille->Fichier()));
    SetEuroToggle();
    BuildTree();
    if (!remarques.empty())
        FPrompts->Message(this, "Corvane", Remarques(remarques), QMessageBox::Warning,
                          QMessageBox::Ok);
    return true;
}

void TMainForm::SetEuroToggle() {
    Act(Commande::Commute)->setChecked(true);
    Act(Commande::Commute)
        ->setText(QString("&Affichage en ") +
                  QString::fromStdString(FPortefeuille ? FPortefeuille->LibLocal() : ""));
    LibMon->setText("Affichage en Euros");
    if (FPortefeuille)
        FPortefeuille->AfficheMonnaieLocale(false);
}

void TMainForm::FileNew() {
    // A walk holds the document until it is over.
    if (RefuseWhileRefreshing(Act(Commande::FileNew)) || !ConfirmSave())
        return;
    auto nouveau = std::make_unique<TCorv>(FInstallDir);
    nouveau->LoadSettings(FRegistry->Values().Document);
    SaveSettings(); // the settlement dates it rolled forward
    FPortefeuille.reset();
    LT1->clear();
    setWindowTitle("Nouveau");
    FPortefeuille = std::move(nouveau);
    ListenToDocument();
    SetEuroToggle();
    BuildTree();
}

void TMainForm::FileOpen() {
    if (RefuseWhileRefreshing(Act(Commande::FileOpen)))
        return; // the walk holds the document until it is over
    const QString chemin =
        FPrompts->OpenFileName(this, QString("Ouvrir"), QString::fromUtf8(kFiltreOuvrir));
    // A path that cannot be opened changes nothing: no save is asked, the tree stays.
    if (chemin.isEmpty() || RefuseOpening(chemin.toStdString()))
        return;
    if (!ConfirmSave())
        return;
    LT1->clear();
    if (OpenPortefeuille(chemin.toStdString())) {
        FRegistry->Values().Current = chemin.toStdString();
        SaveSettings();
    }
}

void TMainForm::ReportSaveFailure(const std::string& path, const std::string& raison,
                                  const QString& consequence) {
    FPrompts->Message(
        this, "Corvane",
        QString("Impossible d'enregistrer le portefeuille dans « %1 » : %2.\n%3")
            .arg(QString::fromStdString(path), QString::fromStdString(raison), consequence),
        QMessageBox::Warning, QMessageBox::Ok);
}

bool TMainForm::OfferSaveAs(const std::string& path, const std::string& raison) {
    return FPrompts->Ask(this, "Corvane",
                         QString("Impossible d'enregistrer le portefeuille dans « %1 » : %2.\nLe "
                                 "portefeuille n'a pas été enregistré. L'enregistrer sous un "
                                 "autre nom ?")
                             .arg(QString::fromStdString(path), QString::fromStdString(raison)),
                         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::Yes) == QMessageBox::Yes;
}

bool TMainForm::MayReplace(const std::string& path) {
    return FPrompts->Ask(this, "Corvane",
                         QString("Le fichier « %1 » a été modifié, remplacé ou supprimé depuis "
                                 "que cette fenêtre l'a ouvert ou enregistré (par une autre "
                                 "fenêtre de Corvane ou un autre programme).\nLe remplacer par "
                                 "ce portefeuille ?\n\nNon laisse le fichier tel qu'il est sur le "
                                 "disque ; le portefeuille reste à enregistrer, sous un autre "
                                 "nom par exemple.")
                             .arg(QString::fromStdString(path)),
                         QMessageBox::Warning, QMessageBox::Yes | QMessageBox::No,
                         QMessageBox::No) == QMessageBox::Yes;
}

// Writes the document at the path; the document's path, CURRENT and the caption follow only
// a save that succeeded, so that they never name a file that does not hold the document.
bool TMainForm::SaveTo(const std::string& path) {
    const std::string ancien = FPortefeuille->Fichier();
    FPortefeuille->SetFichier(path);
    const auto abandon = [&] {
        FPortefeuille->SetFichier(ancien);
        return false; // the document stays modified: nothing was saved
    };
    // A folder or a device at the path is not replaced by the document.
    if (platform::IsUnfitTarget(path)) {
        ReportSaveFailure(path, "l'emplacement n'est pas un fichier",
                          QString("Le portefeuille n'a pas été enregistré."));
        return abandon();
    }
    // What the user agreed to replace, once asked: the file must still be that when the save
    // has the lock back, or the user is asked again.
    std::optional<platform::FileFingerprint> accorde;
    for (;;) {
        const platform::Ecriture resultat = FPortefeuille->SaveFileChecked(accorde);
        if (resultat.Quoi == platform::Ecriture::Issue::Ecrite)
            break;
        if (resultat.Quoi == platform::Ecriture::Issue::Echec) {
            ReportSaveFailure(path, resultat.Raison,
                              QString("Le portefeuille n'a pas été enregistré."));
            return abandon();
        }
        // A file the user may not write stays as it is; another name is what is left.
        if (resultat.Quoi == platform::Ecriture::Issue::LectureSeule) {
            const bool ailleurs = OfferSaveAs(path, resultat.Raison);
            abandon();
            if (ailleurs)
                FileSaveAs();
            return false;
        }
        if (!MayReplace(path))
            return abandon();
        accorde = resultat.SurDisque;
    }
    FRegistry->Values().Current = path;
    SaveSettings();
    return true;
}

void TMainForm::FileSave() {
    if (!FPortefeuille)
        return;
    if (FPortefeuille->Fichier().empty()) {
        FileSaveAs();
        return;
    }
    SaveTo(FPortefeuille->Fichier());
}

void TMainForm::FileSaveAs() {
    if (!FPortefeuille)
        return;
    const QString chemin = FPrompts->SaveFileName(
        this, QString("Enregistrer sous"), QString::fromUtf8(kFiltreEnregistrer), "cvx", "portef");
    if (chemin.isEmpty())
        return;
    if (SaveTo(chemin.toStdString()))
        setWindowTitle(chemin);
}

void TMainForm::FileExit() {
    if (Refreshing()) {
        close(); // put off until the walk is over, as the close box is
        return;
    }
    if (!ConfirmSave())
        return;
    FPortefeuille.reset();
    close();
}

void TMainForm::DropFiles(const QStringList& paths) {
    if (paths.size() != 1)
        return;
    const std::string nom = paths.constFirst().toStdString();
    if (RefuseOpening(nom) || !ConfirmSave())
        return;
    LT1->clear();
    if (OpenPortefeuille(nom)) {
        FRegistry->Values().Current = nom;
        SaveSettings();
    }
}

void TMainForm::HelpContents() {
    const std::string repertoire = FPortefeuille ? FPortefeuille->Repertoire() : FInstallDir;
    const QString page = QString::fromStdString(repertoire) + "/help/guide.htm";
    if (!QFileInfo::exists(page)) {
        FPrompts->Message(this, "Corvane", QString("Impossible d'ouvrir l'aide « %1 ».").arg(page),
                          QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    FPrompts->OpenLocalFile(this, page, [this, page] {
        FPrompts->Message(this, "Corvane",
                          QString("Impossible d'ouvrir l'aide « %1 » : aucun programme n'a pu "
                                  "l'afficher.\nInstallez un navigateur, ou ouvrez ce fichier "
                                  "avec celui de votre choix.")
                              .arg(page),
                          QMessageBox::Warning, QMessageBox::Ok);
    });
}

void TMainForm::CalculetteExecute() {
    for (const char* programme : {"gnome-calculator", "kcalc", "galculator", "xcalc"}) {
        if (QStandardPaths::findExecutable(programme).isEmpty())
            continue;
        if (FPrompts->StartProgram(programme, {}))
            return;
    }
    FPrompts->Message(this, "Corvane",
                      QString("Aucune calculatrice n'a été trouvée (gnome-calculator, "
                              "kcalc, galculator ou xcalc)."),
                      QMessageBox::Warning, QMessageBox::Ok);
}

void TMainForm::HelpAbout() {
    if (Form3 != nullptr) {
        FPrompts->RunDialog(*Form3);
        return;
    }
    TForm3 apropos(this);
    FPrompts->RunDialog(apropos);
}

// Sets up the printer's page for the reports to come; nothing is printed here, so the dialog
// is the page set-up one, whose button validates rather than prints.
void TMainForm::FilePrintSetup() {
    QPageSetupDialog dialog(FPrinter.get(), this);
    dialog.setObjectName("FilePrintSetup");
    dialog.setWindowTitle("Configuration imprimante");
    FPrompts->RunDialog(dialog);
}
