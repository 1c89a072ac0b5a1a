// The commands of the main window: one action per command, shared by the menus, the tool
// bars, the pop-up menus and the shortcuts, declared in one table and each bound here to the
// member that runs it.

#include "window/Main.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

namespace {

// A small drawn icon for the commands that the desktop's standard icons do not cover.
QIcon GlyphIcon(const QString& glyph, const QColor& fond) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(fond.darker(140));
    painter.setBrush(fond);
    painter.drawRoundedRect(QRectF(2, 2, 28, 28), 6, 6);
    QFont font = painter.font();
    font.setBold(true);
    font.setPixelSize(glyph.size() > 1 ? 14 : 20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, 32, 32), Qt::AlignCenter, glyph);
    return QIcon(pixmap);
}

// How a command's icon is drawn: none, one of the desktop's standard icons, or a glyph.
struct Icone {
    enum class Sorte : std::uint8_t { Aucune, Standard, Glyphe };
    Sorte sorte = Sorte::Aucune;
    QStyle::StandardPixmap standard = QStyle::SP_CustomBase;
    const char* glyphe = "";
    QRgb fond = 0;

    QIcon Dessin() const {
        switch (sorte) {
        case Sorte::Standard:
            return QApplication::style()->standardIcon(standard);
        case Sorte::Glyphe:
            return GlyphIcon(QString::fromUtf8(glyphe), QColor::fromRgb(fond));
        case Sorte::Aucune:
            break;
        }
        return QIcon();
    }
};

constexpr Icone Standard(QStyle::StandardPixmap which) {
    return {Icone::Sorte::Standard, which, "", 0};
}
constexpr Icone Glyphe(const char* glyphe, QRgb fond) {
    return {Icone::Sorte::Glyphe, QStyle::SP_CustomBase, glyphe, fond};
}
constexpr Icone kSansIcone{};

// One command: its action's object name, caption, hint (its tool tip too, the caption
// without its accelerator when it has none), shortcut, icon, and the member that runs it.
struct Definition {
    Commande commande;
    const char* nom;
    const char* libelle;
    const char* aide;
    const char* raccourci;
    Icone icone;
    void (TMainForm::*executer)();
};

using C = Commande;
using F = TMainForm;

// In the order of Commande, which is the order the actions are made in.
constexpr std::array<Definition, kNombreCommandes> kCommandes{{
    // Fichiers. Ctrl+N refreshes the current security: New takes Ctrl+O.
    {C::FileNew, "FileNew", "&Nouveau", "Créer un nouveau portefeuille", "Ctrl+O",
     Standard(QStyle::SP_FileIcon), &F::FileNew},
    {C::FileOpen, "FileOpen", "&Ouvrir...", "Ouvrir un portefeuille existant", "",
     Standard(QStyle::SP_DialogOpenButton), &F::FileOpen},
    {C::FileSave, "FileSave", "&Enregistrer", "Enregistrer le portefeuille en cours", "Ctrl+S",
     Standard(QStyle::SP_DialogSaveButton), &F::FileSave},
    {C::FileSaveAs, "FileSaveAs", "Enregistrer &sous...",
     "Enregistrer le fichier en cours sous un autre nom", "", Glyphe("S…", qRgb(0x2e, 0x5c, 0x9a)),
     &F::FileSaveAs},
    {C::Calculette, "Calculette", "&Calculatrice", "Accéder à la calculatrice", "",
     Glyphe("±", qRgb(0x55, 0x55, 0x55)), &F::CalculetteExecute},
    {C::DoParam, "DoParam", "O&ptions", "Paramétrer Corvane", "",
     Standard(QStyle::SP_FileDialogDetailedView), &F::DoParamExecute},
    {C::Importationdhistoriques1, "Importationdhistoriques1", "&Importation d'historiques", "", "",
     kSansIcone, &F::Importationdhistoriques1Click},
    {C::Purge1, "Purge1", "&Purge", "Purger les opérés pointées", "", kSansIcone, &F::Purge1Click},
    {C::ActTransfert, "ActTransfert", "&Transfert du portefeuille", "", "", kSansIcone,
     &F::ActTransfertExecute},
    {C::EdiPort, "EdiPort", "&Portefeuille", "Edition de la synthése du portefeuille", "",
     kSansIcone, &F::EdiPortExecute},
    {C::EditTitre, "EditTitre", "&Titre", "Edition de la synthése des titres", "", kSansIcone,
     &F::EditTitreExecute},
    {C::EditVal, "EditVal", "&Valeur", "Edition de la synthése de la valeur courante", "",
     kSansIcone, &F::EditValExecute},
    {C::FilePrintSetup, "FilePrintSetup", "&Configuration imprimante...",
     "Modifier la configuration imprimante", "", kSansIcone, &F::FilePrintSetup},
    {C::FileExit, "FileExit", "&Quitter", "Quitter cette application", "", kSansIcone,
     &F::FileExit},
    // Valeurs.
    {C::AddVal, "AddVal", "A&jouter", "Ajouter une nouvelle valeur à la liste", "Shift+F11",
     Glyphe("+", qRgb(0x2e, 0x8b, 0x57)), &F::AddValExecute},
    {C::ModifVal, "ModifVal", "&Modifier", "Modifier les informations concernant la valeur", "",
     Standard(QStyle::SP_FileDialogContentsView), &F::ModifValExecute},
    {C::delval, "delval", "&Supprimer", "Supprimer la valeur selectionée", "",
     Standard(QStyle::SP_TrashIcon), &F::delvalExecute},
    {C::ActAlarme, "ActAlarme", "&Alarmes", "Gérer les alarmes pour ce titre", "", kSansIcone,
     &F::ActAlarmeExecute},
    {C::RafVal, "RafVal", "&Rafraichissement", "Rafraichissement de la valeur courante", "Ctrl+N",
     Standard(QStyle::SP_BrowserReload), &F::RafValExecute},
    {C::MajComp, "MajComp", "&Mise à jour complète", "Mise à jour de toutes les valeurs", "",
     Glyphe("↻", qRgb(0x1f, 0x6f, 0xb2)), &F::Misejourcomplte1Click},
    {C::Histo, "Histo", "&Historiques", "Mise à jour manuelle des historiques", "",
     Glyphe("H", qRgb(0x8b, 0x5a, 0x2b)), &F::HistoExecute},
    // The depths of refresh.
    {C::RafValCours, "RafValCours", "Rafraîchir le cours", "", "", kSansIcone,
     &F::RafValCoursExecute},
    {C::RafValIntra, "RafValIntra", "Rafraîchir le cours & l'intraday", "", "", kSansIcone,
     &F::RafValIntraExecute},
    {C::RafvalHist, "RafvalHist", "Rafraîchir cousr,intraday et historique", "", "", kSansIcone,
     &F::RafvalHistExecute},
    {C::RafCmpCours, "RafCmpCours", "Mise à jour des cours", "", "", kSansIcone,
     &F::RafCmpCoursExecute},
    {C::RafCmpIntra, "RafCmpIntra", "Mise à jour des cours & Intraday", "", "", kSansIcone,
     &F::RafCmpIntraExecute},
    {C::RafCmpHisto, "RafCmpHisto", "Mise à jour des cours, Intraday, Historique", "", "",
     kSansIcone, &F::RafCmpHistoExecute},
    // Opérés.
    {C::AddOpere, "AddOpere", "&Ajout", "Ajouter un opéré à la liste", "Ctrl+A", kSansIcone,
     &F::AddOpereExecute},
    {C::UpdOp, "UpdOp", "&Modifier", "Mise à jour de l'opéré", "", kSansIcone, &F::UpdOpExecute},
    {C::DelOpere, "DelOpere", "&Supprimer", "Supprimer l'opéré courant", "", kSansIcone,
     &F::DelOpereExecute},
    {C::DPointer1, "DPointer1", "(Dé)&Pointer", "", "", kSansIcone, &F::DPointer1Click},
    // Cash.
    {C::AddCash, "AddCash", "&Ajouter", "Ajouter un mouvement", "", kSansIcone, &F::AddCashExecute},
    {C::UpdCash, "UpdCash", "&Modifier", "Modifier le mouvement selectionné", "", kSansIcone,
     &F::UpdCashExecute},
    {C::DelCash, "DelCash", "&Supprimer", "Supprimer le mouvement selectionné", "", kSansIcone,
     &F::DelCashExecute},
    // Portefeuille. Commute's caption names the currency shown, set with the document; it is a
    // toggle whose check state its command flips, bound with the views.
    {C::CtlRel, "CtlRel", "&Contrôler ", "Contrôler les relevés d'opérations", "Shift+F12",
     Standard(QStyle::SP_DialogApplyButton), &F::CtlRelExecute},
    {C::Commute, "Commute", "", "Commute l'affichage des valeurs entre Euro et monnaie choisie", "",
     Glyphe("€", qRgb(0xb8, 0x86, 0x0b)), nullptr},
    {C::ViewLogs, "ViewLogs", "&Consultation des alarmes", "Consultation des alarmes", "F12",
     Standard(QStyle::SP_MessageBoxWarning), &F::ViewLogsExecute},
    // Aide.
    {C::HelpContents, "HelpContents", "&Rubriques d'aide", "Afficher le sommaire de l'aide", "F1",
     Standard(QStyle::SP_DialogHelpButton), &F::HelpContents},
    {C::HelpAbout, "HelpAbout", "&A propos...", "Afficher des informations sur le programme", "",
     Standard(QStyle::SP_MessageBoxInformation), &F::HelpAbout},
}};

constexpr bool RangeeSelonCommande() {
    for (std::size_t i = 0; i < kCommandes.size(); ++i)
        if (static_cast<std::size_t>(kCommandes[i].commande) != i)
            return false;
    return true;
}
static_assert(RangeeSelonCommande(), "kCommandes follows the order of Commande");

QAction* MakeAction(QObject* owner, const Definition& definition) {
    const QString libelle = QString::fromUtf8(definition.libelle);
    const QString aide = QString::fromUtf8(definition.aide);
    auto* action = new QAction(libelle, owner);
    action->setObjectName(definition.nom);
    action->setStatusTip(aide);
    action->setToolTip(aide.isEmpty() ? QString(libelle).remove('&') : aide);
    if (*definition.raccourci != '\0')
        action->setShortcut(QKeySequence(QString::fromLatin1(definition.raccourci)));
    if (const QIcon icone = definition.icone.Dessin(); !icone.isNull())
        action->setIcon(icone);
    return action;
}

} // namespace

void TMainForm::Bind(QAction* action, void (TMainForm::*command)()) {
    connect(action, &QAction::triggered, this, [this, action, command] {
        // Quitting during a walk is put off rather than refused: the close handler says so.
        const std::vector<QAction*> enAttente = RefusedWhileRefreshing();
        if (action != Act(Commande::FileExit) &&
            std::find(enAttente.begin(), enAttente.end(), action) != enAttente.end() &&
            RefuseWhileRefreshing(action))
            return;
        Guard([this, command] { (this->*command)(); });
    });
}

void TMainForm::CreateActions() {
    for (const Definition& definition : kCommandes) {
        QAction* action = MakeAction(this, definition);
        FCommandes.Set(definition.commande, action);
        if (definition.executer != nullptr)
            Bind(action, definition.executer);
        // Shortcuts work wherever the focus is in the window.
        addAction(action);
    }
    QAction* commute = Act(Commande::Commute);
    commute->setCheckable(true);
    commute->setChecked(true); // amounts are shown in euros

    // The history editor and the trades report follow the tree: they are enabled while a
    // security is selected, and none is yet.
    for (const Commande commande : {Commande::Histo, Commande::EditVal})
        Act(commande)->setEnabled(false);
}

void TMainForm::CreateMenus() {
    using C = Commande;
    QMenuBar* barre = menuBar();
    barre->setObjectName("MainMenu");
    const auto menu = [this](QWidget* dans, Menu quel, const char* name, const char* title) {
        auto* sous = new QMenu(QString::fromUtf8(title), dans);
        sous->setObjectName(name);
        if (auto* barreMenus = qobject_cast<QMenuBar*>(dans))
            barreMenus->addMenu(sous);
        else
            qobject_cast<QMenu*>(dans)->addMenu(sous);
        FCommandes.Set(quel, sous);
        return sous;
    };

    QMenu* fichiers = menu(barre, Menu::Fichiers, "MenuFichiers", "&Fichiers");
    fichiers->addActions(FCommandes.Actions({C::FileNew, C::FileOpen, C::FileSave, C::FileSaveAs}));
    fichiers->addSeparator();
    fichiers->addActions(FCommandes.Actions({C::Calculette, C::DoParam}));
    fichiers->addSeparator();
    fichiers->addActions(
        FCommandes.Actions({C::Importationdhistoriques1, C::Purge1, C::ActTransfert}));
    fichiers->addSeparator();
    menu(fichiers, Menu::Imprimer, "MenuImprimer", "&Imprimer")
        ->addActions(FCommandes.Actions({C::EdiPort, C::EditTitre, C::EditVal}));
    fichiers->addAction(Act(C::FilePrintSetup));
    fichiers->addSeparator();
    fichiers->addAction(Act(C::FileExit));

    QMenu* titres = menu(barre, Menu::Titres, "MenuTitres", "&Titres");
    QMenu* valeurs = menu(titres, Menu::Valeurs, "MenuValeurs", "&Valeurs");
    valeurs->addActions(FCommandes.Actions({C::AddVal, C::ModifVal, C::delval, C::ActAlarme}));
    valeurs->addSeparator();
    valeurs->addActions(FCommandes.Actions({C::RafVal, C::MajComp, C::Histo}));
    menu(titres, Menu::Operes, "MenuOperes", "&Opérés")
        ->addActions(FCommandes.Actions({C::AddOpere, C::UpdOp, C::DelOpere}));

    menu(barre, Menu::Cash, "MenuCash", "&Cash")
        ->addActions(FCommandes.Actions({C::AddCash, C::UpdCash, C::DelCash}));
    menu(barre, Menu::Portefeuille, "MenuPortefeuille", "&Portefeuille")
        ->addActions(FCommandes.Actions({C::CtlRel, C::Commute, C::ViewLogs}));
    menu(barre, Menu::Aide, "MenuAide", "A&ide")
        ->addActions(FCommandes.Actions({C::HelpContents, C::HelpAbout}));

    for (QMenu* sous : findChildren<QMenu*>())
        sous->setToolTipsVisible(false);
}

void TMainForm::CreateToolBars() {
    using C = Commande;
    const auto barre = [this](const char* name, const QString& title) {
        QToolBar* outils = addToolBar(title);
        outils->setObjectName(name);
        outils->setIconSize(QSize(24, 24));
        return outils;
    };
    QToolBar* fichiers = barre("ToolBarFichiers", "Fichiers");
    fichiers->addActions(FCommandes.Actions({C::FileNew, C::FileOpen, C::FileSave, C::FileSaveAs}));
    fichiers->addSeparator();
    fichiers->addActions(FCommandes.Actions({C::DoParam, C::Calculette}));

    const auto profondeurs = [this](Menu quel, const char* name,
                                    std::initializer_list<Commande> commandes) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        menu->addActions(FCommandes.Actions(commandes));
        FCommandes.Set(quel, menu);
        return menu;
    };
    QMenu* rafraichir = profondeurs(Menu::Rafraichir, "Rafraichir",
                                    {C::RafValCours, C::RafValIntra, C::RafvalHist});
    QMenu* rafComp =
        profondeurs(Menu::RafComp, "RafComp", {C::RafCmpCours, C::RafCmpIntra, C::RafCmpHisto});

    QToolBar* titres = barre("ToolBarTitres", "Titres");
    titres->addActions(FCommandes.Actions({C::AddVal, C::ModifVal, C::delval}));
    titres->addSeparator();
    titres->addAction(Act(C::RafVal));
    titres->addAction(Act(C::MajComp));
    for (auto [action, menu] :
         {std::pair{Act(C::RafVal), rafraichir}, std::pair{Act(C::MajComp), rafComp}}) {
        if (auto* bouton = qobject_cast<QToolButton*>(titres->widgetForAction(action))) {
            bouton->setMenu(menu);
            bouton->setPopupMode(QToolButton::MenuButtonPopup);
        }
    }
    titres->addAction(Act(C::Histo));

    QToolBar* portefeuille = barre("ToolBarPortefeuille", "Portefeuille");
    portefeuille->addActions(FCommandes.Actions({C::CtlRel, C::Commute, C::ViewLogs}));

    QToolBar* aide = barre("ToolBarAide", "Aide");
    aide->addActions(FCommandes.Actions({C::HelpContents, C::HelpAbout}));
}

void TMainForm::CreatePopups() {
    using C = Commande;
    const auto popup = [this](Menu quel, const char* name) {
        auto* menu = new QMenu(this);
        menu->setObjectName(name);
        FCommandes.Set(quel, menu);
        return menu;
    };
    QMenu* arbre = popup(Menu::PopupTree, "PopupTree");
    arbre->addActions(
        FCommandes.Actions({C::AddVal, C::ModifVal, C::delval, C::ActAlarme, C::Histo}));
    connect(LT1, &QTreeWidget::customContextMenuRequested, this,
            [this, arbre](const QPoint& at) { arbre->popup(LT1->viewport()->mapToGlobal(at)); });

    // The trade and cash lists take these when they are built.
    QMenu* operes = popup(Menu::PopupOperes, "PopupOperes");
    operes->addActions(FCommandes.Actions({C::AddOpere, C::UpdOp, C::DelOpere}));
    operes->addSeparator();
    operes->addAction(Act(C::DPointer1));
    popup(Menu::PopupCash, "PopupCash")
        ->addActions(FCommandes.Actions({C::AddCash, C::UpdCash, C::DelCash}));
}
