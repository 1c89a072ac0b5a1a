#include "Program.h"

#include "dialogs/AboutBox.h"
#include "dialogs/SplitDialog.h"
#include "widgets/FileDialogs.h"
#include "widgets/QtDates.h"
#include "window/Main.h"

#include "portfolio/Fdatas.h"

#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QMessageBox>
#include <QTranslator>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

namespace {

const char* EnvironmentText(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

constexpr const char* kSessionGraphique =
    "Corvane a besoin d'une session graphique pour ouvrir sa fenêtre";

// The platforms named, each without its options ("xcb:option" is "xcb"); Qt tries them in
// turn. One empty name stands for Qt's default.
std::vector<std::string_view> PlatformNames(std::string_view platform) {
    std::vector<std::string_view> names;
    while (true) {
        const std::size_t fin = platform.find(';');
        const std::string_view name = platform.substr(0, fin);
        names.push_back(name.substr(0, name.find(':')));
        if (fin == std::string_view::npos)
            return names;
        platform.remove_prefix(fin + 1);
    }
}

bool ShowsWindows(std::string_view name, const DisplayEnvironment& environment) {
    if (name.empty()) // X11 here, or Wayland where the desktop asks for it
        return !environment.Display.empty() || !environment.WaylandDisplay.empty();
    if (name == "xcb")
        return !environment.Display.empty();
    if (name.starts_with("wayland"))
        return !environment.WaylandDisplay.empty();
    return true;
}

// Said instead of Qt's abort when the platform cannot start after all (a display named but
// not reachable): the process ends with an error status rather than a crash.
std::string gDisplayFailed;
QtMessageHandler gPreviousHandler = nullptr;

void StartupMessage(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type == QtFatalMsg) {
        std::fprintf(stderr, "Corvane : %s\n", gDisplayFailed.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
    if (gPreviousHandler != nullptr)
        gPreviousHandler(type, context, message);
}

} // namespace

DisplayEnvironment DisplayEnvironment::Current(int argc, char** argv) {
    DisplayEnvironment environment;
    environment.Platform = EnvironmentText("QT_QPA_PLATFORM");
    // Qt takes the command line's choice over the environment's.
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "-platform") == 0 || std::strcmp(argv[i], "--platform") == 0)
            environment.Platform = argv[i + 1];
    environment.Display = EnvironmentText("DISPLAY");
    environment.WaylandDisplay = EnvironmentText("WAYLAND_DISPLAY");
    return environment;
}

std::string MissingDisplayText(const DisplayEnvironment& environment) {
    for (const std::string_view name : PlatformNames(environment.Platform))
        if (ShowsWindows(name, environment))
            return {};
    return std::string(kSessionGraphique) +
           ", et il n'y en a pas ici : ni DISPLAY ni WAYLAND_DISPLAY ne nomme d'affichage.\n"
           "Lancez-le depuis le bureau, ou depuis une connexion qui transmet l'affichage "
           "(ssh -X).";
}

std::string DisplayFailedText(const DisplayEnvironment& environment) {
    const std::string& affichage =
        environment.Display.empty() ? environment.WaylandDisplay : environment.Display;
    const std::string quoi =
        affichage.empty()
            ? "la plate-forme « " + environment.Platform + " » n'a pas pu être ouverte"
            : "l'affichage « " + affichage + " » n'a pas pu être ouvert";
    return std::string(kSessionGraphique) + ", et " + quoi + ".\nLancez-le depuis le bureau.";
}

int ProgramMain(int argc, char** argv) {
    const DisplayEnvironment environment = DisplayEnvironment::Current(argc, argv);
    if (const std::string manque = MissingDisplayText(environment); !manque.empty()) {
        std::fprintf(stderr, "Corvane : %s\n", manque.c_str());
        return 1;
    }
    gDisplayFailed = DisplayFailedText(environment);
    gPreviousHandler = qInstallMessageHandler(StartupMessage);
    TApplication application(argc, argv);
    qInstallMessageHandler(gPreviousHandler);
    return RunProgram(application);
}

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
    setApplicationName("Corvane");
    // Every name a widget draws (months and days in the calendars, sizes and dates in the
    // file dialogs) is French, as the rest of the program, whatever the desktop's language.
    QLocale::setDefault(FrenchLocale());
    InstallQtFrench(*this);
}

QTranslator* InstallQtFrench(QCoreApplication& application, const QString& directory) {
    auto traduction = std::make_unique<QTranslator>();
    // By name rather than by locale: the program speaks French on every desktop.
    if (!traduction->load(QString("qtbase_fr"), directory)) {
        std::fprintf(stderr,
                     "Corvane : traduction française de Qt introuvable dans %s ; les textes de "
                     "Qt restent en anglais.\n",
                     QDir::toNativeSeparators(directory).toLocal8Bit().constData());
        return nullptr;
    }
    QTranslator* installee = traduction.release();
    installee->setParent(&application);
    QCoreApplication::installTranslator(installee);
    return installee;
}

QTranslator* InstallQtFrench(QCoreApplication& application) {
    return InstallQtFrench(application, QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        ShowException(QString::fromStdString(error.what()));
    } catch (...) {
        ShowException(QString("Erreur inattendue."));
    }
    return false;
}

void ShowException(const QString& text) {
    if (MainForm != nullptr) {
        MainForm->ShowError(text);
        return;
    }
    std::fprintf(stderr, "Corvane : %s\n", text.toLocal8Bit().constData());
    QMessageBox::critical(nullptr, "Corvane", text);
}

int RunProgram(QApplication& application, UiPrompts* prompts, bool runLoop) {
    try {
        MainForm = new TMainForm(application.arguments(), prompts);
    } catch (const std::exception& error) {
        const QString texte = QString::fromStdString(error.what());
        std::fprintf(stderr, "Corvane : %s\n", error.what());
        if (prompts != nullptr)
            prompts->Message(nullptr, "Corvane", texte, QMessageBox::Critical, QMessageBox::Ok);
        else
            QMessageBox::critical(nullptr, "Corvane", texte);
        return 1;
    }
    SetFileDialogFolder(QString::fromStdString(MainForm->InstallDir()));
    Form3 = new TForm3(MainForm);
    TheDatas();
    Division = new TDivision(MainForm);

    int status = 0;
    if (runLoop) {
        MainForm->show();
        status = application.exec();
    }
    // The about box and the split dialog belong to the window and go with it.
    delete MainForm;
    MainForm = nullptr;
    Form3 = nullptr;
    Division = nullptr;
    return status;
}
