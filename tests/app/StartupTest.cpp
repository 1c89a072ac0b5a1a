// Start-up: the settings read (and defaulted) at start, the first document, the refresh
// timer, and the values the window writes when it goes away.

#include "AppTestSupport.h"

#include "../OtherUser.h"

#include "Program.h"
#include "views/ColonnesRep.h"

#include "platform/DateText.h"
#include "portfolio/Cv.h"
#include "support/Utf16.h"

#include <QAction>
#include <QDateEdit>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QSplitter>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>

#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>

namespace {

using Type = platform::SettingsStore::Type;

class StartupTest : public AppTest {
protected:
    // Writes the install folder, then whatever else the test wants in the key.
    void Install(const std::function<void(platform::SettingsStore&)>& more = {}) {
        WithKey([&](platform::SettingsStore& s) {
            s.WriteString("INSTALL", dataDir_);
            if (more)
                more(s);
        });
    }
    std::unique_ptr<TMainForm> StartWith(const std::function<void(platform::SettingsStore&)>& more,
                                         QStringList arguments = {"corvane"}) {
        Install(more);
        return Start(std::move(arguments));
    }
};

// The platform Qt would take and the displays the session names decide; what needs no desktop
// is left to Qt.
TEST_F(StartupTest, NoDisplayIsToldBeforeQtIsAsked) {
    struct Cas {
        const char* platform;
        const char* display;
        const char* wayland;
        bool manque;
    };
    for (const Cas& c :
         {Cas{"", "", "", true}, Cas{"", ":0", "", false}, Cas{"", "", "wayland-0", false},
          Cas{"xcb", "", "wayland-0", true}, Cas{"xcb:nograb", ":1", "", false},
          Cas{"wayland", ":0", "", true}, Cas{"wayland-egl", "", "wayland-1", false},
          Cas{"wayland;xcb", ":0", "", false}, Cas{"offscreen", "", "", false},
          Cas{"vnc:size=800x600", "", "", false}}) {
        const std::string manque = MissingDisplayText({c.platform, c.display, c.wayland});
        EXPECT_EQ(manque.empty(), !c.manque) << c.platform << " " << c.display << " " << c.wayland;
        if (c.manque) {
            EXPECT_NE(manque.find("session graphique"), std::string::npos) << manque;
        }
    }
    // The command line's choice wins over the environment's, as in Qt.
    std::string programme = "corvane", option = "-platform", nom = "offscreen";
    char* arguments[] = {programme.data(), option.data(), nom.data()};
    const QByteArray avant = qgetenv("QT_QPA_PLATFORM");
    qputenv("QT_QPA_PLATFORM", "xcb");
    EXPECT_EQ(DisplayEnvironment::Current(3, arguments).Platform, "offscreen");
    EXPECT_EQ(DisplayEnvironment::Current(1, arguments).Platform, "xcb");
    qputenv("QT_QPA_PLATFORM", avant);
}

// Started where no window can be shown, the program says why in French and fails, instead of
// Qt's English abort: with no display at all, and with a display that cannot be reached.
TEST_F(StartupTest, ProgramWithoutADisplayExitsWithAFrenchMessage) {
    for (const QStringList& variables :
         {QStringList{}, QStringList{"QT_QPA_PLATFORM=xcb", "DISPLAY=:7391"}}) {
        QProcessEnvironment environnement;
        environnement.insert("HOME", QString::fromStdString(Path("home")));
        for (const QString& variable : variables)
            environnement.insert(variable.section('=', 0, 0), variable.section('=', 1));
        QProcess programme;
        programme.setProcessEnvironment(environnement);
        programme.start(CORVANE_PROGRAM, {});
        ASSERT_TRUE(programme.waitForFinished(30000)) << variables.join(' ').toStdString();
        const QString erreur = QString::fromUtf8(programme.readAllStandardError());
        EXPECT_EQ(programme.exitStatus(), QProcess::NormalExit) << erreur.toStdString();
        EXPECT_EQ(programme.exitCode(), 1) << erreur.toStdString();
        EXPECT_TRUE(erreur.contains("Corvane a besoin d'une session graphique"))
            << erreur.toStdString();
    }
}

TEST_F(StartupTest, FirstStartWritesEveryDefaultWithItsType) {
    Install();
    auto form = Start();
    EXPECT_EQ(form->windowTitle(), "Corvane");
    ASSERT_NE(form->Portefeuille(), nullptr);
    EXPECT_TRUE(form->Portefeuille()->Fichier().empty());
    EXPECT_EQ(form->Portefeuille()->Repertoire(), dataDir_);
    EXPECT_FALSE(form->RefreshTimer()->isActive());
    EXPECT_TRUE(prompts.messages.empty());

    ReadKey([&](platform::SettingsStore& s) {
        const std::vector<std::pair<const char*, std::int32_t>> entiers = {
            {"MOYENNE1", 10}, {"MOYENNE2", 20}, {"RSI", 7},  {"PERVAR", 7}, {"MAJ", 0},
            {"MAJTYPE", 2},   {"TEMPS", 10},    {"HTTP", 1}, {"PROXY", 0},  {"PROXYPORT", 3128}};
        for (const auto& [nom, valeur] : entiers) {
            ASSERT_TRUE(s.ValueExists(nom)) << nom;
            EXPECT_EQ(s.ValueType(nom), Type::Integer) << nom;
            EXPECT_EQ(s.ReadInteger(nom), valeur) << nom;
        }
        for (const char* nom : {"CURRENT", "LIBLOCAL", "PROXYNAME"})
            EXPECT_EQ(s.ValueType(nom), Type::String) << nom;
        EXPECT_EQ(s.ReadString("CURRENT"), "");
        EXPECT_EQ(s.ReadString("LIBLOCAL"), "francs");
        EXPECT_EQ(s.ReadString("PROXYNAME"), "");
        EXPECT_DOUBLE_EQ(s.ReadFloat("TAUX"), 6.55957);
        const double today = platform::EncodeDate(2026, 3, 15);
        EXPECT_DOUBLE_EQ(s.ReadDate("DATEDEB"), today - 30);
        EXPECT_DOUBLE_EQ(s.ReadDate("DATERENT"), platform::EncodeDate(2026, 1, 1));
        // Both settlement dates exist as dates; the document rolled them forward from the
        // never-set mark to real dates around today.
        for (const char* nom : {"DATELIQP", "DATELIQC"}) {
            EXPECT_EQ(s.ValueType(nom), Type::Binary) << nom;
            EXPECT_LT(std::abs(s.ReadDate(nom) - today), 62) << nom;
        }
        EXPECT_EQ(s.ReadBinary("COLREP2", 22),
                  std::vector<std::uint8_t>(kColRepDefaut.begin(), kColRepDefaut.end()));
        for (const char* nom : {"HEIGHT", "WIDTH", "SPLIT"})
            EXPECT_FALSE(s.ValueExists(nom)) << nom;
    });
}

// With no size stored, the window opens where the tree shows its names and every page shows
// whole when the screen has room for it (1280 × 1024 less its panels), and within the screen
// when it has not; at its least size the tab bar stays in view.
TEST_F(StartupTest, FirstWindowShowsItsPagesWholeWithinTheScreen) {
    Install();
    auto form = Start();
    const QSize libre = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(form->width(), libre.width());
    EXPECT_LE(form->height(), libre.height());

    const QSize premiere = form->FirstSize(QSize(1240, 944));
    EXPECT_LE(premiere.width(), 1240);
    EXPECT_LE(premiere.height(), 944);
    form->resize(premiere);
    auto* separateur = form->findChild<QSplitter*>("Splitter");
    separateur->setSizes({form->FirstTreeWidth(), premiere.width()});
    form->show();
    QApplication::processEvents();

    auto* arbre = form->findChild<QTreeWidget*>("LT1");
    const QFontMetrics mesure(arbre->font());
    for (QTreeWidgetItemIterator it(arbre); *it != nullptr; ++it) {
        const QTreeWidgetItem* noeud = *it;
        if (noeud->parent() != nullptr && !noeud->parent()->isExpanded())
            continue;
        EXPECT_LE(arbre->visualItemRect(noeud).left() + mesure.horizontalAdvance(noeud->text(0)),
                  arbre->viewport()->width())
            << noeud->text(0).toStdString();
    }
    auto* defilement = form->findChild<QScrollArea*>("PagesDefilement");
    auto* pages = form->findChild<QStackedWidget*>("Pages");
    for (QTabWidget* onglets : form->findChildren<QTabWidget*>()) {
        if (onglets->parentWidget() != pages)
            continue;
        pages->setCurrentWidget(onglets);
        for (int i = 0; i < onglets->count(); ++i) {
            onglets->setCurrentIndex(i);
            QApplication::processEvents();
            const QWidget* page = onglets->widget(i);
            const std::string nom = page->objectName().toStdString();
            EXPECT_GE(page->width(), page->sizeHint().width()) << nom;
            EXPECT_GE(page->height(), page->sizeHint().height()) << nom;
            EXPECT_FALSE(defilement->horizontalScrollBar()->isVisible()) << nom;
            EXPECT_FALSE(defilement->verticalScrollBar()->isVisible()) << nom;
        }
    }

    form->resize(1, 1);
    QApplication::processEvents();
    const QTabBar* barre = qobject_cast<QTabWidget*>(pages->currentWidget())->tabBar();
    EXPECT_TRUE(barre->isVisible());
    // At the least size the window takes, the tabs' whole height is in view.
    const QRect onglets(barre->mapTo(defilement->viewport(), QPoint(0, 0)),
                        QSize(1, barre->height()));
    EXPECT_TRUE(defilement->viewport()->rect().contains(onglets));
}

TEST_F(StartupTest, StoredValuesAreReadAndKept) {
    const std::vector<std::uint8_t> colonnes(22, 5);
    {
        auto form = StartWith([&](platform::SettingsStore& s) {
            s.WriteInteger("MOYENNE1", 0);
            s.WriteInteger("RSI", 12);
            s.WriteInteger("MAJTYPE", 1);
            s.WriteDate("DATEDEB", platform::EncodeDate(2025, 6, 1));
            s.WriteBinary("COLREP2", colonnes);
            s.WriteString("LIBLOCAL", "dollars");
        });
        EXPECT_EQ(form->findChild<QSlider*>("Track1")->value(), 0);
        EXPECT_EQ(form->findChild<QSlider*>("Track3")->value(), 12);
        EXPECT_EQ(form->Action("Commute")->text(), "&Affichage en dollars");
        EXPECT_TRUE(form->Action("Commute")->isChecked());
    }
    ReadKey([&](platform::SettingsStore& s) {
        EXPECT_EQ(s.ReadInteger("MOYENNE1"), 0); // a period of 0 is not written back
        EXPECT_EQ(s.ReadInteger("RSI"), 12);
        EXPECT_EQ(s.ReadInteger("MAJTYPE"), 1);
        EXPECT_DOUBLE_EQ(s.ReadDate("DATEDEB"), platform::EncodeDate(2025, 6, 1));
        EXPECT_EQ(s.ReadBinary("COLREP2", 22), colonnes);
        EXPECT_EQ(s.ReadString("LIBLOCAL"), "dollars");
    });
}

TEST_F(StartupTest, MissingKeyOrInstallStopsTheProgramWithAMessage) {
    EXPECT_THROW(Start(), StartupError);
    // The program never creates the key itself.
    EXPECT_FALSE(std::filesystem::exists(platform::SettingsStore::StorePath()));

    WithKey([](platform::SettingsStore& s) { s.WriteString("CURRENT", ""); });
    EXPECT_THROW(Start(), StartupError);

    EXPECT_EQ(RunProgram(*qApp, &prompts, false), 1);
    ASSERT_NE(LastMessage(), nullptr);
    EXPECT_EQ(LastMessage()->title, "Corvane");
    EXPECT_TRUE(LastMessage()->text.contains("INSTALL"));
    EXPECT_TRUE(LastMessage()->text.contains("setup-user.sh"));
    EXPECT_EQ(MainForm, nullptr);
}

TEST_F(StartupTest, RunProgramCreatesTheFormsOfTheRun) {
    Install();
    EXPECT_EQ(RunProgram(*qApp, &prompts, false), 0);
    EXPECT_TRUE(prompts.messages.empty());
    ReadKey([](platform::SettingsStore& s) { EXPECT_TRUE(s.ValueExists("SPLIT")); });
}

// A well-formed line of another type than the program reads is a damaged line like any other:
// the default takes its place, the user is told its line once, and the file's copy keeps it.
TEST_F(StartupTest, MistypedValuesStartWithDefaultsAndAreToldOnce) {
    struct Cas {
        std::string ligne;
        std::function<void(const platform::SettingsStore&)> defaut;
    };
    const std::vector<Cas> cas = {
        {"MOYENNE1=string:10",
         [](const platform::SettingsStore& s) { EXPECT_EQ(s.ReadInteger("MOYENNE1"), 10); }},
        {"DATERENT=integer:46000",
         [](const platform::SettingsStore& s) {
             EXPECT_DOUBLE_EQ(s.ReadDate("DATERENT"), platform::EncodeDate(2026, 1, 1));
         }},
        {"LIBLOCAL=integer:5",
         [](const platform::SettingsStore& s) { EXPECT_EQ(s.ReadString("LIBLOCAL"), "francs"); }},
        {"TAUX=string:6,55957",
         [](const platform::SettingsStore& s) { EXPECT_DOUBLE_EQ(s.ReadFloat("TAUX"), 6.55957); }},
        // Written back by the window as it goes away, with its own type.
        {"HEIGHT=binary:0190",
         [](const platform::SettingsStore& s) { EXPECT_EQ(s.ValueType("HEIGHT"), Type::Integer); }},
    };
    const std::string chemin = platform::SettingsStore::StorePath();
    std::string fichier = "[SoftWare\\Corvane]\nINSTALL=string:" + dataDir_ + "\n";
    for (const Cas& c : cas)
        fichier += c.ligne + "\n";
    std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
    std::ofstream(chemin, std::ios::binary) << fichier;
    {
        auto form = Start();
        EXPECT_EQ(form->findChild<QSlider*>("Track1")->value(), 10);
        ASSERT_EQ(prompts.messages.size(), 1u);
        const QString& texte = prompts.messages[0].text;
        EXPECT_TRUE(texte.contains(QString::fromStdString(chemin)));
        for (std::size_t i = 0; i < cas.size(); ++i) {
            const QString nom =
                QString::fromStdString(cas[i].ligne.substr(0, cas[i].ligne.find('=')));
            EXPECT_TRUE(texte.contains(QString("- ligne %1 : la valeur %2 ").arg(i + 3).arg(nom)))
                << cas[i].ligne;
        }
    }
    std::ifstream copie(chemin + ".bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copie), {}), fichier);
    ReadKey([&](platform::SettingsStore& s) {
        for (const Cas& c : cas)
            c.defaut(s);
    });
    prompts.messages.clear();
    Start();
    EXPECT_TRUE(prompts.messages.empty());
}

// A value of the right type that the program cannot use takes its default as a mistyped one
// does: told once, the file's copy kept, and never written back to come again at each start.
TEST_F(StartupTest, ImpossibleValuesStartWithDefaultsAndAreToldOnce) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double today = platform::EncodeDate(2026, 3, 15);
    const auto taille = [](const char* nom) {
        return [nom](platform::SettingsStore& s) {
            EXPECT_GE(s.ReadInteger(nom), 1) << nom;
            EXPECT_LE(s.ReadInteger(nom), 32767) << nom;
        };
    };
    const auto date = [today](const char* nom) {
        return [nom, today](platform::SettingsStore& s) {
            EXPECT_LT(std::abs(s.ReadDate(nom) - today), 62) << nom;
        };
    };
    const auto taux = [](platform::SettingsStore& s) {
        EXPECT_DOUBLE_EQ(s.ReadFloat("TAUX"), 6.55957);
    };
    struct Cas {
        const char* nom;
        std::function<void(platform::SettingsStore&)> ecrit;
        std::function<void(platform::SettingsStore&)> relu;
    };
    const std::vector<Cas> cas = {
        {"HEIGHT", [](auto& s) { s.WriteInteger("HEIGHT", -5); }, taille("HEIGHT")},
        {"WIDTH", [](auto& s) { s.WriteInteger("WIDTH", 2147483647); }, taille("WIDTH")},
        {"DATELIQP", [&](auto& s) { s.WriteDate("DATELIQP", nan); }, date("DATELIQP")},
        {"DATELIQC", [&](auto& s) { s.WriteDate("DATELIQC", inf); }, date("DATELIQC")},
        // A day of the year 10113.
        {"DATELIQC", [](auto& s) { s.WriteDate("DATELIQC", 3.0e6); }, date("DATELIQC")},
        {"TAUX", [](auto& s) { s.WriteFloat("TAUX", 0.0); }, taux},
        {"TAUX", [](auto& s) { s.WriteFloat("TAUX", -6.55957); }, taux},
        {"TAUX", [&](auto& s) { s.WriteFloat("TAUX", nan); }, taux},
        {"TAUX", [](auto& s) { s.WriteFloat("TAUX", 1e300); }, taux},
    };
    const std::string chemin = platform::SettingsStore::StorePath();
    for (const Cas& c : cas) {
        std::filesystem::remove(chemin);
        std::filesystem::remove(chemin + ".bak");
        prompts.messages.clear();
        Install(c.ecrit);
        std::ifstream lu(chemin, std::ios::binary);
        const std::string fichier(std::istreambuf_iterator<char>(lu), {});
        {
            auto form = Start();
            EXPECT_FLOAT_EQ(form->Portefeuille()->Taux(), 6.55957f) << c.nom;
            ASSERT_EQ(prompts.messages.size(), 1u) << c.nom;
            EXPECT_TRUE(prompts.messages[0].text.contains(QString("la valeur %1 vaut ").arg(c.nom)))
                << prompts.messages[0].text.toStdString();
        }
        std::ifstream copie(chemin + ".bak", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copie), {}), fichier) << c.nom;
        ReadKey(c.relu);
        prompts.messages.clear();
        Start();
        EXPECT_TRUE(prompts.messages.empty()) << c.nom;
    }
}

TEST_F(StartupTest, StartupMessageNamesTypesInFrench) {
    Install([](platform::SettingsStore& s) {
        s.WriteString("MOYENNE1", "10");
        s.WriteInteger("DATEDEB", 5);
        s.WriteBinary("RSI", {7});
    });
    Start();
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString& texte = prompts.messages[0].text;
    for (const char* attendu : {"la valeur MOYENNE1 est de type chaîne au lieu du type entier",
                                "la valeur DATEDEB est de type entier au lieu du type binaire",
                                "la valeur RSI est de type binaire au lieu du type entier"})
        EXPECT_TRUE(texte.contains(QString::fromUtf8(attendu))) << texte.toStdString();
}

// Every start used to write the settlement dates back, so that a settings folder that cannot
// be written stopped the program. It starts on what it read and says once, at the first
// change it cannot keep, that the settings will not be kept.
TEST_F(StartupTest, UnwritableSettingsFolderStartsAndSaysSoOnce) {
    Install();
    Start().reset(); // every value written: the settings are complete
    const std::filesystem::path dossier =
        std::filesystem::path(platform::SettingsStore::StorePath()).parent_path();
    const auto droits = std::filesystem::status(dossier).permissions();
    std::filesystem::permissions(
        dossier, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                     std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
    bool essaye = false;
    {
        const OtherUser user;
        if (user.Active()) {
            essaye = true;
            std::unique_ptr<TMainForm> form;
            ASSERT_NO_THROW(form = Start());
            EXPECT_TRUE(prompts.messages.empty());
            form->findChild<QDateEdit*>("DateRent")->setDate(QDate(2025, 7, 1));
            ASSERT_EQ(prompts.messages.size(), 1u);
            EXPECT_TRUE(
                prompts.messages[0].text.contains(QString::fromUtf8("ne seront pas conservés")));
            form->findChild<QDateEdit*>("PDateDeb")->setDate(QDate(2025, 8, 1));
            EXPECT_EQ(prompts.messages.size(), 1u);
        }
    }
    std::filesystem::permissions(dossier, droits);
    if (!essaye)
        GTEST_SKIP() << "no other user to write as";
}

// Lines that do not read and a date of another length: the program starts on the values it
// can read, with the defaults for the others, tells the user once, and keeps the file's copy.
TEST_F(StartupTest, BadSettingLinesStartWithDefaultsAndAreToldOnce) {
    const std::string chemin = platform::SettingsStore::StorePath();
    const std::string fichier = "# hand-edited\n[SoftWare\\Corvane]\nINSTALL=string:" + dataDir_ +
                                "\nRSI=integer:12\nMOYENNE1=integer:dix\nDATEDEB=binary:0000e040\n"
                                "une ligne sans signe égal\n";
    std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
    std::ofstream(chemin, std::ios::binary) << fichier;
    {
        auto form = Start();
        EXPECT_EQ(form->findChild<QSlider*>("Track3")->value(), 12);
        EXPECT_EQ(form->findChild<QSlider*>("Track1")->value(), 10);
        ASSERT_EQ(prompts.messages.size(), 1u);
        EXPECT_TRUE(prompts.messages[0].text.contains(QString::fromStdString(chemin)));
    }
    std::ifstream copie(chemin + ".bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copie), {}), fichier);
    ReadKey([&](platform::SettingsStore& s) {
        EXPECT_EQ(s.ReadInteger("RSI"), 12);
        EXPECT_EQ(s.ReadInteger("MOYENNE1"), 10);
        EXPECT_DOUBLE_EQ(s.ReadDate("DATEDEB"), platform::EncodeDate(2026, 3, 15) - 30);
    });
    prompts.messages.clear();
    Start();
    EXPECT_TRUE(prompts.messages.empty());
}

// The message lists the lines in the order of the file, and its figures as the program writes
// numbers.
TEST_F(StartupTest, StartupMessageListsTheLinesInOrderWithFrenchFigures) {
    const std::string chemin = platform::SettingsStore::StorePath();
    std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
    std::ofstream(chemin, std::ios::binary)
        << "[SoftWare\\Corvane]\nINSTALL=string:" + dataDir_ +
               "\nTAUX=binary:9c7500883ce4377e\nHEIGHT=integer:-5\nune ligne sans signe égal\n"
               "WIDTH=integer:2147483647\n";
    Start();
    ASSERT_EQ(prompts.messages.size(), 1u);
    const QString texte = prompts.messages[0].text;
    qsizetype avant = -1;
    for (const char* ligne :
         {"ligne 3 : la valeur TAUX vaut 1E300 au lieu d'un taux positif d'au plus "
          "3,40282346638529E38.",
          "ligne 4 : la valeur HEIGHT vaut -5 au lieu d'un entier de 1 à 32\u00A0767.",
          "ligne 5 : ",
          "ligne 6 : la valeur WIDTH vaut 2\u00A0147\u00A0483\u00A0647 au lieu d'un entier de 1 à "
          "32\u00A0767."}) {
        const qsizetype ici = texte.indexOf(QString::fromUtf8(ligne));
        EXPECT_GT(ici, avant) << ligne << "\n" << texte.toStdString();
        avant = ici;
    }
}

// A settings file saved with CR line ends, or in UTF-16, starts the program with its values;
// one full of junk starts it with one message that counts the lines set aside.
TEST_F(StartupTest, SettingsOfAnyLineEndStartAndJunkIsCountedNotListed) {
    const std::string chemin = platform::SettingsStore::StorePath();
    std::filesystem::create_directories(std::filesystem::path(chemin).parent_path());
    const std::string cle =
        "[SoftWare\\Corvane]\rINSTALL=string:" + dataDir_ + "\rRSI=integer:12\r";
    const std::string large = Utf16Le(cle);
    for (const std::string& fichier : {cle, large}) {
        std::ofstream(chemin, std::ios::binary) << fichier;
        auto form = Start();
        EXPECT_EQ(form->findChild<QSlider*>("Track3")->value(), 12);
        EXPECT_TRUE(prompts.messages.empty());
    }
    std::string junk = cle;
    for (int i = 0; i < 494; ++i)
        junk += "\x01\x7F\x02=\n";
    std::ofstream(chemin, std::ios::binary) << junk;
    {
        auto form = Start();
        EXPECT_EQ(form->findChild<QSlider*>("Track3")->value(), 12);
        ASSERT_EQ(prompts.messages.size(), 1u);
        const QString texte = prompts.messages[0].text;
        EXPECT_LT(texte.count(u'\n'), 10) << texte.toStdString();
        EXPECT_TRUE(texte.contains("489 autres lignes")) << texte.toStdString();
    }
    std::ifstream copie(chemin + ".bak", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copie), {}), junk);
}

TEST_F(StartupTest, ColumnSettingOfAnotherLengthGivesTheIdsItHolds) {
    const auto headers = [](const TMainForm& form) {
        const auto* liste = form.findChild<QTreeWidget*>("ListRepart");
        QStringList texts;
        for (int c = 0; liste != nullptr && c < liste->columnCount(); ++c)
            texts << liste->headerItem()->text(c);
        return texts;
    };
    const auto libelle = [](int id) { return QString::fromUtf8(ColonneRepById(id)->Libelle); };
    const auto start = [&](const std::vector<std::uint8_t>& colonnes) {
        return StartWith([&](platform::SettingsStore& s) { s.WriteBinary("COLREP2", colonnes); });
    };

    // Short: the ids it has, unknown ones skipped.
    EXPECT_EQ(headers(*start({11, 200, 12})), (QStringList{"Valeur", libelle(11), libelle(12)}));
    // Long: the first 22 bytes are the ids, the rest is ignored.
    std::vector<std::uint8_t> longue(30, 0);
    longue[0] = 3;
    longue[21] = 9;
    longue[22] = 5;
    longue[29] = 6;
    EXPECT_EQ(headers(*start(longue)), (QStringList{"Valeur", libelle(3), libelle(9)}));
    EXPECT_EQ(headers(*start({})), (QStringList{"Valeur"}));
    EXPECT_TRUE(prompts.messages.empty());
    // The value is the user's: it is not rewritten behind their back.
    ReadKey([](platform::SettingsStore& s) { EXPECT_TRUE(s.ReadBinary("COLREP2").empty()); });
}

TEST_F(StartupTest, CommandLineNamesTheDocumentOnlyFromThreeArguments) {
    const std::string courant = WriteFile("courant.cvx", kGoodFile);
    const std::string second = WriteFile("second.cvx", kGoodFile);
    Install([&](platform::SettingsStore& s) { s.WriteString("CURRENT", courant); });
    const QString arg = QString::fromStdString(second);
    EXPECT_EQ(Start({"corvane"})->Portefeuille()->Fichier(), courant);
    EXPECT_EQ(Start({"corvane", arg})->Portefeuille()->Fichier(), courant);
    auto form = Start({"corvane", arg, "troisieme.cvx"});
    EXPECT_EQ(form->Portefeuille()->Fichier(), second);
    EXPECT_EQ(form->windowTitle(), arg);
    EXPECT_EQ(form->Portefeuille()->Mouvements().size(), 1u);
    form.reset();
    // Naming a document on the command line does not make it the last one used.
    ReadKey([&](platform::SettingsStore& s) { EXPECT_EQ(s.ReadString("CURRENT"), courant); });
}

TEST_F(StartupTest, UnreadableFirstDocumentGivesANewOne) {
    const std::string mauvais = WriteFile("mauvais.cvx", kBadFile);
    auto form = StartWith([&](platform::SettingsStore& s) { s.WriteString("CURRENT", mauvais); });
    ASSERT_EQ(prompts.messages.size(), 1u);
    EXPECT_TRUE(prompts.messages[0].text.startsWith("Format de fichier incorrect!\nLigne 3 "))
        << prompts.messages[0].text.toStdString();
    ASSERT_NE(form->Portefeuille(), nullptr);
    EXPECT_TRUE(form->Portefeuille()->Fichier().empty());
    EXPECT_EQ(form->windowTitle(), "Corvane");
}

TEST_F(StartupTest, RefreshTimerFollowsMajAndTemps) {
    const auto start = [&](std::int32_t maj, std::int32_t temps) {
        return StartWith([&](platform::SettingsStore& s) {
            s.WriteInteger("MAJ", maj);
            s.WriteInteger("TEMPS", temps);
        });
    };
    auto form = start(1, 5);
    EXPECT_TRUE(form->RefreshTimer()->isActive());
    EXPECT_EQ(form->RefreshTimer()->interval(), 300000);
    EXPECT_FALSE(start(0, 5)->RefreshTimer()->isActive());
    // A period of zero or less would fire without pause: the timer stays stopped.
    EXPECT_FALSE(start(1, 0)->RefreshTimer()->isActive());
    EXPECT_FALSE(start(1, -3)->RefreshTimer()->isActive());
    // A huge period is clamped rather than overflowing.
    auto lent = start(1, 100000);
    EXPECT_TRUE(lent->RefreshTimer()->isActive());
    EXPECT_GT(lent->RefreshTimer()->interval(), 0);
}

TEST_F(StartupTest, ClosingWritesTheWindowValues) {
    Install();
    {
        auto form = Start();
        form->findChild<QSlider*>("Track1")->setValue(15);
        form->findChild<QSlider*>("Track2")->setValue(0);
        form->findChild<QSlider*>("TrackVar")->setValue(33);
        form->resize(700, 500);
    }
    ReadKey([&](platform::SettingsStore& s) {
        EXPECT_EQ(s.ReadInteger("MOYENNE1"), 15);
        EXPECT_EQ(s.ReadInteger("MOYENNE2"), 20); // 0 is not written
        EXPECT_EQ(s.ReadInteger("PERVAR"), 33);
        EXPECT_EQ(s.ReadInteger("RSI"), 7);
        EXPECT_EQ(s.ReadInteger("WIDTH"), 700);
        EXPECT_EQ(s.ReadInteger("HEIGHT"), 500);
        EXPECT_GE(s.ReadInteger("SPLIT"), 144);
    });
    WithKey([](platform::SettingsStore& s) { s.WriteInteger("SPLIT", 200); });
    {
        auto form = Start();
        form->resize(900, 650);
        form->setWindowState(Qt::WindowMaximized);
    }
    ReadKey([&](platform::SettingsStore& s) {
        // A maximised window leaves the stored size alone; the split is always written.
        EXPECT_EQ(s.ReadInteger("WIDTH"), 700);
        EXPECT_EQ(s.ReadInteger("HEIGHT"), 500);
        EXPECT_EQ(s.ReadInteger("SPLIT"), 200);
    });
}

TEST_F(StartupTest, ClosedWindowSavesWhatTheUserLastSaw) {
    {
        auto form = StartWith([](platform::SettingsStore& s) { s.WriteInteger("SPLIT", 200); });
        form->show();
        form->resize(1100, 640);
        QApplication::processEvents();
        // The user drags the splitter, moves a period, then closes: the window is hidden
        // before it goes away.
        auto* splitter = form->findChild<QSplitter*>("Splitter");
        splitter->setSizes({260, splitter->width() - 260});
        QApplication::processEvents();
        ASSERT_EQ(form->findChild<QWidget*>("PartGauche")->width(), 260);
        form->findChild<QSlider*>("Track3")->setValue(14);
        ASSERT_TRUE(form->close());
        ASSERT_FALSE(form->isVisible());
    }
    ReadKey([&](platform::SettingsStore& s) {
        EXPECT_EQ(s.ReadInteger("SPLIT"), 260);
        EXPECT_EQ(s.ReadInteger("WIDTH"), 1100);
        EXPECT_EQ(s.ReadInteger("HEIGHT"), 640);
        EXPECT_EQ(s.ReadInteger("RSI"), 14);
    });
    {
        auto form = Start();
        form->show();
        QApplication::processEvents();
        EXPECT_EQ(form->width(), 1100);
        EXPECT_EQ(form->findChild<QWidget*>("PartGauche")->width(), 260);
        EXPECT_EQ(form->findChild<QSlider*>("Track3")->value(), 14);
    }
    // Shown again and closed, the window gives back the split it was given.
    ReadKey([&](platform::SettingsStore& s) { EXPECT_EQ(s.ReadInteger("SPLIT"), 260); });
}

TEST_F(StartupTest, CloseAsksToSaveAndCancelKeepsTheWindow) {
    Install();
    auto form = Start();
    form->show();
    form->Portefeuille()->MarqueModifie();
    prompts.answers = {QMessageBox::Cancel};
    EXPECT_FALSE(form->close());
    ASSERT_NE(form->Portefeuille(), nullptr);
    EXPECT_TRUE(form->Portefeuille()->Modifie());
    EXPECT_EQ(prompts.messages.size(), 1u);
    EXPECT_EQ(prompts.messages[0].title, "");

    prompts.answers = {QMessageBox::No};
    EXPECT_TRUE(form->close());
    EXPECT_EQ(form->Portefeuille(), nullptr);
}

} // namespace
