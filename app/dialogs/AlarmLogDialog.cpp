#include "dialogs/AlarmLogDialog.h"

#include "widgets/UiPrompts.h"

#include "platform/DateText.h"
#include "platform/Sort.h"
#include "portfolio/Cv.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kRoleEntree = Qt::UserRole + 1;

constexpr std::size_t kAucune = static_cast<std::size_t>(-1);

// The index of the entry a row shows.
std::size_t RangOf(const QTreeWidgetItem* row) {
    bool ok = false;
    const qulonglong rang = row != nullptr ? row->data(0, kRoleEntree).toULongLong(&ok) : 0;
    return ok ? static_cast<std::size_t>(rang) : kAucune;
}

// A 20 x 20 picture: a red arrow up for a buy, a green arrow down for a sale.
QIcon Fleche(bool achat) {
    QPixmap image(20, 20);
    image.fill(Qt::transparent);
    QPainter peintre(&image);
    peintre.setRenderHint(QPainter::Antialiasing);
    const QColor couleur = achat ? QColor(255, 0, 0) : QColor(0, 0x80, 0);
    peintre.setPen(couleur.darker(130));
    peintre.setBrush(couleur);
    const QPolygonF pointe =
        achat ? QPolygonF({{10, 2}, {18, 11}, {2, 11}}) : QPolygonF({{10, 18}, {18, 9}, {2, 9}});
    peintre.drawPolygon(pointe);
    peintre.fillRect(achat ? QRectF(7, 11, 6, 7) : QRectF(7, 2, 6, 7), couleur);
    return QIcon(image);
}

} // namespace

TFLogs::TFLogs(QWidget* owner, TCorv* portefeuille, UiPrompts& prompts)
    : QDialog(owner), FPortefeuille(portefeuille), FPrompts(prompts) {
    setObjectName("FLogs");
    setWindowTitle(QString("Détails des alarmes déclenchées"));

    Icones = {Fleche(true), Fleche(false)};
    Liste = new QTreeWidget(this);
    Liste->setObjectName("Liste");
    Liste->setHeaderLabels({"Sens", "Date", "Heure", "Sicovam", QString("Libellé"), "Texte"});
    Liste->setRootIsDecorated(false);
    Liste->setSelectionMode(QAbstractItemView::ExtendedSelection);
    Liste->setSelectionBehavior(QAbstractItemView::SelectRows);
    Liste->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Liste->setIconSize(QSize(20, 20));
    Liste->setMinimumSize(760, 260);

    Supprimer = new QPushButton(QString("&Supprimer"), this);
    Supprimer->setObjectName("Supprimer");
    Supprimer->setAutoDefault(false);
    Quitter = new QPushButton(QString("&Quitter"), this);
    Quitter->setObjectName("Quitter");
    Quitter->setDefault(true);
    connect(Supprimer, &QPushButton::clicked, this, &TFLogs::SupprimerClick);
    connect(Quitter, &QPushButton::clicked, this, &TFLogs::QuitterClick);

    auto* boutons = new QHBoxLayout;
    boutons->addStretch(1);
    boutons->addWidget(Supprimer);
    boutons->addWidget(Quitter);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Liste, 1);
    layout->addLayout(boutons);

    FormCreate();
}

void TFLogs::FormCreate() {
    if (FPortefeuille != nullptr)
        FChemin = TCorv::LogPath(FPortefeuille->Fichier());
    if (FChemin.empty())
        return;
    alarmlog::Contenu journal = alarmlog::Read(FChemin);
    if (!journal.Raison.empty()) {
        // Nothing will be written over it at Quitter either.
        FIlisible = true;
        FPrompts.Message(
            this, "Corvane",
            QString("Le journal des alarmes « %1 » ne peut pas être lu : "
                    "%2.")
                .arg(QString::fromStdString(FChemin), QString::fromStdString(journal.Raison)),
            QMessageBox::Warning, QMessageBox::Ok);
        return;
    }
    FLignes = std::move(journal.Entrees);

    // The rows in display order; the entries stay in file order for the rewrite. Lines that
    // do not read come last, as they stood in the file.
    std::vector<std::size_t> ordre(FLignes.size());
    for (std::size_t i = 0; i < ordre.size(); ++i)
        ordre[i] = i;
    platform::QuickSort(ordre, [this](std::size_t a, std::size_t b) {
        const SLogs& x = FLignes[a];
        const SLogs& y = FLignes[b];
        if (x.Lisible != y.Lisible)
            return x.Lisible ? -1 : 1;
        if (x.Lisible) {
            if (const int c = ListeCompare(x, y); c != 0)
                return c;
        }
        return a < b ? -1 : (a > b ? 1 : 0);
    });
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(ordre.size()));
    for (const std::size_t rang : ordre)
        rows.push_back(MakeRow(rang));
    Liste->addTopLevelItems(rows);
    for (int colonne = 0; colonne < Liste->columnCount(); ++colonne)
        Liste->resizeColumnToContents(colonne);
}

int TFLogs::ListeCompare(const SLogs& a, const SLogs& b) {
    if (a.Date != b.Date)
        return a.Date > b.Date ? -1 : 1;
    if (a.Heure != b.Heure)
        return a.Heure > b.Heure ? -1 : 1;
    return a.Sicovam.compare(b.Sicovam) < 0 ? -1 : (a.Sicovam == b.Sicovam ? 0 : 1);
}

const SLogs* TFLogs::RowEntry(const QTreeWidgetItem* row) const {
    const std::size_t rang = RangOf(row);
    return rang < FLignes.size() ? &FLignes[rang] : nullptr;
}

QTreeWidgetItem* TFLogs::MakeRow(std::size_t rang) const {
    const SLogs& entree = FLignes[rang];
    auto* row = new QTreeWidgetItem;
    row->setData(0, kRoleEntree, QVariant::fromValue(static_cast<qulonglong>(rang)));
    if (entree.Lisible) {
        row->setText(0, entree.Sens ? "A" : "V");
        row->setIcon(0, Icones[entree.Sens ? 0 : 1]);
        row->setText(1, QString::fromStdString(platform::DateToStrFull(entree.Date)));
        row->setText(2, QString::fromStdString(platform::TimeToStr(entree.Heure)));
        row->setText(3, QString::fromStdString(entree.Sicovam));
        row->setText(4, QString::fromStdString(entree.Libelle));
        row->setText(5, QString::fromStdString(entree.Texte));
    } else {
        // Shown whole, so that the user can see it and delete it.
        row->setText(0, "?");
        row->setText(5, QString::fromStdString(entree.Ligne));
    }
    return row;
}

void TFLogs::SupprimerClick() {
    const QList<QTreeWidgetItem*> choisies = Liste->selectedItems();
    if (choisies.isEmpty())
        return;
    for (const QTreeWidgetItem* row : choisies)
        FSupprimees.insert(RangOf(row));
    // The rows are taken out all at once and those left put back: removed one at a time, each
    // row would move every row below it and the selection that holds the others.
    const QList<QTreeWidgetItem*> toutes = Liste->invisibleRootItem()->takeChildren();
    QList<QTreeWidgetItem*> restantes;
    restantes.reserve(toutes.size());
    for (QTreeWidgetItem* row : toutes) {
        if (FSupprimees.count(RangOf(row)) != 0)
            delete row;
        else
            restantes.push_back(row);
    }
    Liste->addTopLevelItems(restantes);
}

void TFLogs::QuitterClick() {
    bool nouvelles = false;
    if (!FChemin.empty() && !FIlisible)
        nouvelles = RewriteLog();
    // The user has seen the alarms; those that fired meanwhile are still to be seen.
    if (FPortefeuille != nullptr && !nouvelles)
        FPortefeuille->AlarmesLues();
    Liste->clear();
    FLignes.clear();
    FSupprimees.clear();
    accept();
}

bool TFLogs::RewriteLog() {
    // The lock is let go inside: every other program's save in the folder goes on while the
    // user reads what follows.
    const alarmlog::Reecriture resultat = alarmlog::Rewrite(FChemin, FLignes, FSupprimees);
    if (!resultat.Fichier.Ecrite())
        ReportNotRewritten(QString::fromStdString(resultat.Fichier.Raison));
    return resultat.Nouvelles;
}

void TFLogs::ReportNotRewritten(const QString& raison) {
    FPrompts.Message(this, "Corvane",
                     QString("Le journal des alarmes « %1 » n'a pas pu être réécrit%2 : il reste "
                             "tel qu'il était.")
                         .arg(QString::fromStdString(FChemin),
                              raison.isEmpty() ? QString() : " (" + raison + ")"),
                     QMessageBox::Warning, QMessageBox::Ok);
}
