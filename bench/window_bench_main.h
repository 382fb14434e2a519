#pragma once
// The main of a benchmark of windows: offscreen unless a platform is named, with the
// application the widgets need, then Google Benchmark's own run.
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include <benchmark/benchmark.h>

inline int RunWindowBenchmarks(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// A key pressed and released in `w`, sent straight to it.
inline void SendKey(QWidget *w, Qt::Key k, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, k, mods, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, k, mods, text);
    QApplication::sendEvent(w, &release);
}

// Each iteration types a digit at the box's cursor and takes it back with Backspace, two
// keystrokes; `beforeKey` runs before each (what the application does at a key press).
template <class BeforeKey>
void TypeAndTakeBack(benchmark::State &state, QLineEdit *edit, BeforeKey beforeKey)
{
    const QString before = edit->text();
    for (auto _ : state) {
        beforeKey();
        SendKey(edit, Qt::Key_5, QStringLiteral("5"));
        beforeKey();
        SendKey(edit, Qt::Key_Backspace, QString(QChar(0x08)));
        QApplication::processEvents();
    }
    if (edit->text() != before)
        state.SkipWithError("the box does not hold its text again");
}
