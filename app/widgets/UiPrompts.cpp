#include "widgets/UiPrompts.h"

#include "widgets/FileDialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <utility>
#include <vector>

std::unique_ptr<QMessageBox> MakeMessageBox(QWidget* parent, const QString& title,
                                            const QString& text, QMessageBox::Icon icon,
                                            QMessageBox::StandardButtons buttons) {
    return std::make_unique<QMessageBox>(icon, title, text, buttons, parent);
}

QMessageBox::StandardButton QtPrompts::Message(QWidget* parent, const QString& title,
                                               const QString& text, QMessageBox::Icon icon,
                                               QMessageBox::StandardButtons buttons) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, title, text, icon, buttons);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

QMessageBox::StandardButton QtPrompts::Ask(QWidget* parent, const QString& title,
                                           const QString& text, QMessageBox::Icon icon,
                                           QMessageBox::StandardButtons buttons,
                                           QMessageBox::StandardButton defaultButton) {
    const std::unique_ptr<QMessageBox> box = MakeMessageBox(parent, title, text, icon, buttons);
    box->setDefaultButton(defaultButton);
    box->setEscapeButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box->exec());
}

void QtPrompts::Notice(QWidget* parent, const QString& title, const QString& text,
                       QMessageBox::Icon icon) {
    std::erase_if(notices_, [](const QPointer<QMessageBox>& box) { return box.isNull(); });
    for (const QPointer<QMessageBox>& box : notices_)
        if (box->isVisible() && box->windowTitle() == title && box->text() == text) {
            box->raise();
            return;
        }
    notices_.emplace_back(ShowNotice(parent, title, text, icon));
}

void QtPrompts::NoticeInPlace(QWidget* parent, const QString& place, const QString& title,
                              const QString& text, QMessageBox::Icon icon) {
    QPointer<QMessageBox>& box = places_[place];
    if (box.isNull()) {
        box = ShowNotice(parent, title, text, icon);
        return;
    }
    box->setWindowTitle(title);
    box->setIcon(icon);
    box->setText(text);
    box->show();
    box->raise();
}

void QtPrompts::NoticeAdded(QWidget* parent, const QString& place, const QString& title,
                            const QString& text, QMessageBox::Icon icon) {
    QPointer<QMessageBox>& box = places_[place];
    if (box.isNull()) {
        box = ShowNotice(parent, title, text, icon);
        return;
    }
    box->setText(box->text() + "\n\n" + text);
    box->show();
    box->raise();
}

QMessageBox* QtPrompts::ShowNotice(QWidget* parent, const QString& title, const QString& text,
                                   QMessageBox::Icon icon) {
    // Deleted when closed, or with its parent.
    QMessageBox* const box = MakeMessageBox(parent, title, text, icon, QMessageBox::Ok).release();
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::NonModal);
    box->show();
    return box;
}

QString QtPrompts::OpenFileName(QWidget* parent, const QString& title, const QString& filter) {
    const auto dialog = MakeFileDialog(parent, title, filter, QFileDialog::AcceptOpen);
    return RunFileDialog(*dialog);
}

QString QtPrompts::SaveFileName(QWidget* parent, const QString& title, const QString& filter,
                                const QString& defaultSuffix, const QString& initialName) {
    const auto dialog = MakeFileDialog(parent, title, filter, QFileDialog::AcceptSave);
    dialog->setDefaultSuffix(defaultSuffix);
    dialog->selectFile(initialName);
    return RunFileDialog(*dialog);
}

bool QtPrompts::RunDialog(QDialog& dialog) {
    return dialog.exec() == QDialog::Accepted;
}

void OpenWithDesktop(QObject* context, const QString& path, std::function<void()> whenNotShown) {
    struct Opener {
        const char* program;
        QStringList arguments;
    };
    const std::vector<Opener> openers = {{"xdg-open", {path}}, {"gio", {"open", path}}};
    const auto found = std::find_if(openers.begin(), openers.end(), [](const Opener& o) {
        return !QStandardPaths::findExecutable(o.program).isEmpty();
    });
    if (found == openers.end()) {
        whenNotShown();
        return;
    }
    // Owned by the application, not by the window: closing the window does not stop the
    // program that shows the file. The opener deletes itself once it is over.
    auto* process = new QProcess(QCoreApplication::instance());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    // An opener that cannot start never ends; any other error is followed by its end.
    QObject::connect(process, &QProcess::errorOccurred, context,
                     [whenNotShown](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             whenNotShown();
                     });
    QObject::connect(process, &QProcess::errorOccurred, process,
                     [process](QProcess::ProcessError error) {
                         if (error == QProcess::FailedToStart)
                             process->deleteLater();
                     });
    QObject::connect(process, &QProcess::finished, context,
                     [whenNotShown](int code, QProcess::ExitStatus status) {
                         if (status != QProcess::NormalExit || code != 0)
                             whenNotShown();
                     });
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    process->start(QString::fromLatin1(found->program), found->arguments);
    process->closeWriteChannel();
}

void QtPrompts::OpenLocalFile(QObject* context, const QString& path,
                              std::function<void()> whenNotShown) {
    OpenWithDesktop(context, path, std::move(whenNotShown));
}

bool QtPrompts::StartProgram(const QString& program, const QStringList& arguments) {
    return QProcess::startDetached(program, arguments);
}
