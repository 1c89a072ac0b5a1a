#pragma once

// The program's entry, kept out of main() so that the start-up can be exercised.

#include <QApplication>

#include <string>

class UiPrompts;

// What decides whether a window can be shown: the platform asked for ("-platform" on the
// command line, else QT_QPA_PLATFORM; empty for Qt's default) and the displays the session
// names.
struct DisplayEnvironment {
    std::string Platform;
    std::string Display;        // DISPLAY, for X11
    std::string WaylandDisplay; // WAYLAND_DISPLAY
    static DisplayEnvironment Current(int argc, char** argv);
};

// Why no window can be shown, in French, or empty when a display is there. Qt's own answer is
// an English abort: the program asks first. Platforms that need no desktop (offscreen, VNC,
// a frame buffer) are left to Qt.
std::string MissingDisplayText(const DisplayEnvironment& environment);
// What the program says when the platform could not open its display all the same.
std::string DisplayFailedText(const DisplayEnvironment& environment);

// The application object. An exception that escapes an event handler is shown to the user
// instead of ending the program inside Qt's event loop.
class TApplication : public QApplication {
public:
    TApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

class QCoreApplication;
class QTranslator;

// Qt's own texts (standard buttons, file, print and colour dialogs) in French whatever the
// user's language, from Qt's translation in directory. Without it they stay English and the
// program starts all the same: null is returned and the missing file is noted on stderr.
QTranslator* InstallQtFrench(QCoreApplication& application, const QString& directory);
// The same from the directory where Qt keeps its translations.
QTranslator* InstallQtFrench(QCoreApplication& application);

// Shows an error that reached the application object.
void ShowException(const QString& text);

// The program from its command line: refuses at once, with a French message on stderr and
// status 1, when no window can be shown; otherwise builds the application and runs it.
int ProgramMain(int argc, char** argv);

// Creates the main window, the about box, the data module and the split dialog in that order,
// runs the event loop and frees them. Returns the process status: not 0 when the program
// could not start (its settings key or data directory is missing).
int RunProgram(QApplication& application, UiPrompts* prompts = nullptr, bool runLoop = true);
