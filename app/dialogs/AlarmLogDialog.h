#pragma once

// The alarms that fired for the open portfolio, read from its alarm log: newest first, with
// the deletion of entries and the rewrite of the log on Quitter, which also acknowledges them.

#include "portfolio/AlarmLog.h"

#include <QDialog>
#include <QIcon>

#include <array>
#include <cstddef>
#include <set>
#include <string>
#include <vector>

class QPushButton;
class QTreeWidget;
class TCorv;
class UiPrompts;

class TFLogs : public QDialog {
    Q_OBJECT
public:
    TFLogs(QWidget* owner, TCorv* portefeuille, UiPrompts& prompts);

    QTreeWidget* Liste = nullptr;
    QPushButton* Supprimer = nullptr;
    QPushButton* Quitter = nullptr;
    std::array<QIcon, 2> Icones; // 0: buy entry, 1: sell entry

    TCorv* FPortefeuille = nullptr;
    // The entries read at the opening, in file order; a row carries its entry's index.
    std::vector<SLogs> FLignes;

    // Newest first: the later date, then the later time, then the smaller code.
    static int ListeCompare(const SLogs& a, const SLogs& b);
    // The entry a row shows; null for none.
    const SLogs* RowEntry(const class QTreeWidgetItem* row) const;

    void SupprimerClick();
    void QuitterClick();

private:
    void FormCreate();
    class QTreeWidgetItem* MakeRow(std::size_t rang) const;
    // Rewrites the log without the entries deleted here; true when it holds alarms that were
    // logged after the opening.
    bool RewriteLog();
    void ReportNotRewritten(const QString& raison);

    UiPrompts& FPrompts;
    std::string FChemin;               // the log; empty for a document never saved
    std::set<std::size_t> FSupprimees; // the indexes of the entries deleted
    bool FIlisible = false; // something that is no readable file stands at the log's path
};
