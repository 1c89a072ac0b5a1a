#pragma once

// The main window's commands and menus, each named by an enumerator. A command is one action,
// shared by the menus, the tool bars, the pop-up menus and its shortcut; the window declares
// them all in one table (MainActions.cpp: caption, hint, shortcut, icon, handler) and keeps the
// actions and menus it builds from it here.

#include <QList>

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>

class QAction;
class QMenu;

// The enumerators are the actions' object names, by which the window and its tests find them.
enum class Commande : std::uint8_t {
    // Fichiers, with its sub-menu Imprimer.
    FileNew,
    FileOpen,
    FileSave,
    FileSaveAs,
    Calculette,
    DoParam,
    Importationdhistoriques1,
    Purge1,
    ActTransfert,
    EdiPort,
    EditTitre,
    EditVal,
    FilePrintSetup,
    FileExit,
    // Titres > Valeurs.
    AddVal,
    ModifVal,
    delval,
    ActAlarme,
    RafVal,
    MajComp,
    Histo,
    // The depths of refresh of the two refresh buttons' drop-down menus.
    RafValCours,
    RafValIntra,
    RafvalHist,
    RafCmpCours,
    RafCmpIntra,
    RafCmpHisto,
    // Titres > Opérés, and the trade list's pop-up menu.
    AddOpere,
    UpdOp,
    DelOpere,
    DPointer1,
    // Cash.
    AddCash,
    UpdCash,
    DelCash,
    // Portefeuille.
    CtlRel,
    Commute,
    ViewLogs,
    // Aide.
    HelpContents,
    HelpAbout,
};
inline constexpr std::size_t kNombreCommandes = static_cast<std::size_t>(Commande::HelpAbout) + 1;

// The menus of the menu bar, the pop-up menus and the drop-down menus of the refresh buttons.
enum class Menu : std::uint8_t {
    Fichiers,
    Imprimer,
    Titres,
    Valeurs,
    Operes,
    Cash,
    Portefeuille,
    Aide,
    PopupTree,
    PopupOperes,
    PopupCash,
    Rafraichir,
    RafComp,
};
inline constexpr std::size_t kNombreMenus = static_cast<std::size_t>(Menu::RafComp) + 1;

class CommandTable {
public:
    // The action or menu named; null until the window has built it.
    QAction* operator[](Commande commande) const { return actions_.at(Index(commande)); }
    QMenu* operator[](Menu menu) const { return menus_.at(Index(menu)); }
    void Set(Commande commande, QAction* action) { actions_.at(Index(commande)) = action; }
    void Set(Menu menu, QMenu* qmenu) { menus_.at(Index(menu)) = qmenu; }

    // The actions of the commands, in the order given, for a menu or a tool bar.
    QList<QAction*> Actions(std::initializer_list<Commande> commandes) const {
        QList<QAction*> liste;
        for (const Commande commande : commandes)
            liste << (*this)[commande];
        return liste;
    }

private:
    template <typename E> static constexpr std::size_t Index(E e) {
        return static_cast<std::size_t>(e);
    }

    std::array<QAction*, kNombreCommandes> actions_{};
    std::array<QMenu*, kNombreMenus> menus_{};
};
