#pragma once

// The prompts of the window's benchmarks: nothing may ask the user anything while measuring,
// so a message is a failed run, and every file dialog is cancelled.

#include "widgets/UiPrompts.h"

#include <functional>
#include <stdexcept>

class BenchPrompts : public UiPrompts {
public:
    QMessageBox::StandardButton Message(QWidget*, const QString& title, const QString& text,
                                        QMessageBox::Icon, QMessageBox::StandardButtons) override {
        throw std::runtime_error((title + " : " + text).toStdString());
    }
    QString OpenFileName(QWidget*, const QString&, const QString&) override { return {}; }
    QString SaveFileName(QWidget*, const QString&, const QString&, const QString&,
                         const QString&) override {
        return {};
    }
    bool RunDialog(QDialog&) override { return false; }
    void OpenLocalFile(QObject*, const QString&, std::function<void()> whenNotShown) override {
        whenNotShown();
    }
    bool StartProgram(const QString&, const QStringList&) override { return false; }
};
