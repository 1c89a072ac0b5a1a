#pragma once

// What every benchmark of the window shares: its prompts, with which nothing may ask the user
// anything while measuring (a message is a failed run, every file dialog is cancelled), and its
// main, which gives the window an application and a display of its own.

#include "widgets/UiPrompts.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <cstdlib>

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

// The whole main of a window benchmark: offscreen unless a platform is named.
inline int RunWindowBenchmarks(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr)
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
