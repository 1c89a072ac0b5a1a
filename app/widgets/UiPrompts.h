#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QWidget;

// Every modal exchange of the main window with the user goes through this interface, so that
// tests can answer message boxes and file dialogs without running a modal loop.
class UiPrompts {
public:
    virtual ~UiPrompts() = default;

    virtual QMessageBox::StandardButton Message(QWidget* parent, const QString& title,
                                                const QString& text, QMessageBox::Icon icon,
                                                QMessageBox::StandardButtons buttons) = 0;
    // A message whose default answer, the one Enter and Escape give, is defaultButton: a
    // question whose other answer loses something makes the safe one the default. Prompts that
    // show no box have no default to set: they answer as Message does.
    virtual QMessageBox::StandardButton Ask(QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton /*defaultButton*/) {
        return Message(parent, title, text, icon, buttons);
    }
    // A message that does not wait for the user: what runs on its own (a timed refresh) goes
    // on while it is shown. Prompts that show no box answer it as Message.
    virtual void Notice(QWidget* parent, const QString& title, const QString& text,
                        QMessageBox::Icon icon) {
        Message(parent, title, text, icon, QMessageBox::Ok);
    }
    // A notice that takes the place of the one last shown under the same name, while that one
    // is still up: what a task that runs again and again (a timed refresh) tells at each run
    // replaces what it told at the last one instead of piling up beside it. Prompts that show
    // no box answer it as Notice.
    virtual void NoticeInPlace(QWidget* parent, const QString& /*place*/, const QString& title,
                               const QString& text, QMessageBox::Icon icon) {
        Notice(parent, title, text, icon);
    }
    // A notice in a place that adds to what that place's notice still on screen tells, rather
    // than replacing it: what a task tells again and again (alarms that no log takes) stays in
    // sight, in one window, until the user closes it. Prompts that show no box answer it as
    // Notice.
    virtual void NoticeAdded(QWidget* parent, const QString& /*place*/, const QString& title,
                             const QString& text, QMessageBox::Icon icon) {
        Notice(parent, title, text, icon);
    }
    // Empty when cancelled.
    virtual QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) = 0;
    virtual QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                 const QString& defaultSuffix, const QString& initialName) = 0;
    // Shows a dialog modally; true when it was accepted.
    virtual bool RunDialog(QDialog& dialog) = 0;
    // Opens a local file with the desktop's default program. The opener reports later, once
    // it has handed the file on or given up: whenNotShown runs, now or then (while context
    // lives), when no program could show the file.
    virtual void OpenLocalFile(QObject* context, const QString& path,
                               std::function<void()> whenNotShown) = 0;
    // Starts a program without waiting for it; false when it could not be started.
    virtual bool StartProgram(const QString& program, const QStringList& arguments) = 0;
};

#include <QPointer>

#include <map>
#include <memory>
#include <vector>

// The desktop's opener (xdg-open, else gio) started on a local file. It may start well and
// still find no program for the file, which it tells by its exit status only: whenNotShown
// runs (while context lives) when no opener is installed, when it cannot be started, or when
// it ends in failure.
void OpenWithDesktop(QObject* context, const QString& path, std::function<void()> whenNotShown);

// The message box that the desktop shows for Message.
std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons);

// The real dialogs of the desktop.
class QtPrompts final : public UiPrompts {
public:
    QMessageBox::StandardButton Message(QWidget* parent, const QString& title, const QString& text,
                                        QMessageBox::Icon icon,
                                        QMessageBox::StandardButtons buttons) override;
    QMessageBox::StandardButton Ask(QWidget* parent, const QString& title, const QString& text,
                                    QMessageBox::Icon icon, QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    // A notice still shown is brought forward rather than shown again: a timed refresh that
    // fails at every tick would pile them up.
    void Notice(QWidget* parent, const QString& title, const QString& text,
                QMessageBox::Icon icon) override;
    void NoticeInPlace(QWidget* parent, const QString& place, const QString& title,
                       const QString& text, QMessageBox::Icon icon) override;
    void NoticeAdded(QWidget* parent, const QString& place, const QString& title,
                     const QString& text, QMessageBox::Icon icon) override;
    QString OpenFileName(QWidget* parent, const QString& title, const QString& filter) override;
    QString SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                         const QString& defaultSuffix, const QString& initialName) override;
    bool RunDialog(QDialog& dialog) override;
    void OpenLocalFile(QObject* context, const QString& path,
                       std::function<void()> whenNotShown) override;
    bool StartProgram(const QString& program, const QStringList& arguments) override;

private:
    // Shows a notice that goes away with its parent or when the user closes it.
    static QMessageBox* ShowNotice(QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::Icon icon);

    std::vector<QPointer<QMessageBox>> notices_;      // owned by their parent, deleted on close
    std::map<QString, QPointer<QMessageBox>> places_; // the notices shown in a place, by name
};
