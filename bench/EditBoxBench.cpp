// What a person waits for in an edit box holding one long line (the encoded form is always one
// line): setting the text, a keystroke, Backspace, Ctrl+End and a click, each until the box has
// repainted; a keystroke also with a screen reader listening. Offscreen (then the screen reader is
// a listener of the benchmark's own) or on X with the accessibility bus (QT_QPA_PLATFORM=xcb,
// QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 under dbus-run-session); sizes in bytes of the line.
#include <benchmark/benchmark.h>

#include <QAccessible>
#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWindow>

#include <fstream>
#include <cstdio>
#include <random>
#include <string>

#include "platform/Testing.h"
#include "platform/qt/EditBox.h"
#include "platform/qt/EditBoxAccessible.h"

namespace pt = platform::testing;
using platform::EditBox;

namespace {

// An encoded form: "%XX" for every byte of Japanese and ASCII text.
QByteArray EncodedLine(qint64 bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::mt19937 rng(7);
    QByteArray line;
    line.reserve(bytes);
    while (line.size() < bytes) {
        const unsigned b = rng() % 3 == 0 ? 0xE3 : 0x41 + rng() % 26;
        line += '%';
        line += kHex[b >> 4];
        line += kHex[b & 15];
    }
    line.truncate(bytes);
    return line;
}

void Key(EditBox& box, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier,
         const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&box, &press);
    box.viewport()->repaint();
}

// Shown for real, so that a repaint paints.
void Show(EditBox& box) {
    box.resize(600, 200);
    box.show();
    for (int i = 0; i < 1000 && !(box.windowHandle() && box.windowHandle()->isExposed()); ++i)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
}

struct Fixture {
    explicit Fixture(qint64 bytes) {
        Show(box);
        box.setFocus();
        box.setBytes(EncodedLine(bytes));
        box.viewport()->repaint();
    }
    EditBox box;
};

void BM_SetBytes(benchmark::State& state) {
    const QByteArray line = EncodedLine(state.range(0));
    EditBox box;
    Show(box);
    for (auto _ : state) {
        box.setBytes(line);
        box.viewport()->repaint();
        state.PauseTiming();
        box.setBytes({});
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_KeystrokeAtTheEnd(benchmark::State& state) {
    Fixture f(state.range(0));
    Key(f.box, Qt::Key_End, Qt::ControlModifier);
    for (auto _ : state) {
        Key(f.box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        Key(f.box, Qt::Key_Backspace);
    }
}

void BM_KeystrokeInTheMiddle(benchmark::State& state) {
    Fixture f(state.range(0));
    f.box.setSelection(state.range(0) / 2, state.range(0) / 2);
    f.box.viewport()->repaint();
    for (auto _ : state) {
        Key(f.box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        Key(f.box, Qt::Key_Backspace);
    }
}

// What a screen reader takes from each event, and what it asks after a keystroke to speak it:
// the caret and the characters around it.
int g_told = 0;
void Hear(QAccessibleEvent* e) {
    if (auto* t = dynamic_cast<QAccessibleTextInsertEvent*>(e)) g_told += int(t->textInserted().size());
    if (auto* t = dynamic_cast<QAccessibleTextRemoveEvent*>(e)) g_told += int(t->textRemoved().size());
}

void BM_KeystrokeInTheMiddleWithAScreenReader(benchmark::State& state) {
    if (!QAccessible::isActive()) platform::ListenWithoutBridge(Hear);
    Fixture f(state.range(0));
    f.box.setSelection(state.range(0) / 2, state.range(0) / 2);
    f.box.viewport()->repaint();
    QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(&f.box)->textInterface();
    qint64 heard = 0;
    for (auto _ : state) {
        Key(f.box, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
        const int caret = text->cursorPosition();
        heard += text->text(caret - 1, caret + 1).size();
        Key(f.box, Qt::Key_Backspace);
        heard += text->cursorPosition();
    }
    benchmark::DoNotOptimize(heard);
    platform::ListenWithoutBridge(nullptr);
}

void BM_CtrlEndAndCtrlHome(benchmark::State& state) {
    Fixture f(state.range(0));
    for (auto _ : state) {
        Key(f.box, Qt::Key_End, Qt::ControlModifier);
        Key(f.box, Qt::Key_Home, Qt::ControlModifier);
    }
}

void BM_ClickInTheMiddle(benchmark::State& state) {
    Fixture f(state.range(0));
    QScrollBar* across = f.box.horizontalScrollBar();
    across->setValue(across->maximum() / 2);
    f.box.viewport()->repaint();
    int x = 100;
    for (auto _ : state) {
        const QPointF at(x, 8);
        x = x == 100 ? 300 : 100;
        QMouseEvent press(QEvent::MouseButtonPress, at, f.box.viewport()->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.box.viewport(), &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, f.box.viewport()->mapToGlobal(at),
                            Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(f.box.viewport(), &release);
        f.box.viewport()->repaint();
    }
}

void BM_ScrollAcross(benchmark::State& state) {
    Fixture f(state.range(0));
    QScrollBar* across = f.box.horizontalScrollBar();
    int step = 0;
    for (auto _ : state) {
        across->setValue(static_cast<int>(across->maximum() * (step++ % 64) / 63.0));
        f.box.viewport()->repaint();
    }
}

// Resident memory of the process now, in megabytes.
double ResidentMB() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * 4096 / (1 << 20);
}

// A box holding only its own copy of a line of the given size (the line made for it is gone).
struct WholeFixture {
    explicit WholeFixture(qint64 bytes) {
        Show(box);
        box.setFocus();
        box.setBytes(EncodedLine(bytes));
        box.viewport()->repaint();
    }
    EditBox box;
};

// Whole-text edits, each timed alone until the box has repainted: a key typed over Ctrl+A,
// Delete of everything, and the undo of each. Their cost should not follow the text's length.
void BM_TypeOverAll(benchmark::State& state) {
    WholeFixture f(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Key(f.box, Qt::Key_A, Qt::ControlModifier);
        state.ResumeTiming();
        Key(f.box, Qt::Key_B, Qt::NoModifier, QStringLiteral("b"));
        state.PauseTiming();
        Key(f.box, Qt::Key_Z, Qt::ControlModifier);
        state.ResumeTiming();
    }
}

void BM_DeleteAll(benchmark::State& state) {
    WholeFixture f(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Key(f.box, Qt::Key_A, Qt::ControlModifier);
        state.ResumeTiming();
        Key(f.box, Qt::Key_Delete);
        state.PauseTiming();
        Key(f.box, Qt::Key_Z, Qt::ControlModifier);
        state.ResumeTiming();
    }
}

void BM_UndoDeleteAll(benchmark::State& state) {
    WholeFixture f(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Key(f.box, Qt::Key_A, Qt::ControlModifier);
        Key(f.box, Qt::Key_Delete);
        state.ResumeTiming();
        Key(f.box, Qt::Key_Z, Qt::ControlModifier);
    }
}

void BM_RedoDeleteAll(benchmark::State& state) {
    WholeFixture f(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        Key(f.box, Qt::Key_A, Qt::ControlModifier);
        Key(f.box, Qt::Key_Delete);
        Key(f.box, Qt::Key_Z, Qt::ControlModifier);
        state.ResumeTiming();
        Key(f.box, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        state.PauseTiming();
        Key(f.box, Qt::Key_Z, Qt::ControlModifier);
        state.ResumeTiming();
    }
}

// What the process keeps after Ctrl+A, Delete: the undo step holds the old text, and the
// emptied box should give its own buffer back.
void BM_DeleteAllMemory(benchmark::State& state) {
    const double base = ResidentMB();
    WholeFixture f(state.range(0));
    for (auto _ : state) {
        state.counters["held_MB"] = ResidentMB() - base;
        Key(f.box, Qt::Key_A, Qt::ControlModifier);
        Key(f.box, Qt::Key_Delete);
        state.counters["after_delete_MB"] = ResidentMB() - base;
        state.counters["undo_keeps_MB"] = static_cast<double>(state.range(0)) / (1 << 20);
    }
}

}  // namespace

BENCHMARK(BM_TypeOverAll)->Arg(300'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteAll)
    ->Arg(300'000'000)
    ->Arg(200'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_UndoDeleteAll)->Arg(300'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_RedoDeleteAll)->Arg(300'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_DeleteAllMemory)->Arg(200'000'000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SetBytes)
    ->Arg(30'000'000)
    ->Arg(300'000'000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
BENCHMARK(BM_KeystrokeAtTheEnd)->Arg(3'000'000)->Arg(30'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddle)
    ->Arg(3'000'000)
    ->Arg(30'000'000)
    ->Arg(60'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KeystrokeInTheMiddleWithAScreenReader)
    ->Arg(3'000'000)
    ->Arg(60'000'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtrlEndAndCtrlHome)->Arg(30'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickInTheMiddle)->Arg(30'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollAcross)->Arg(30'000'000)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    pt::InitToolkit(argc, argv);
    // The accessibility bridge comes up once the toolkit has found the accessibility bus.
    if (qEnvironmentVariableIsSet("QT_LINUX_ACCESSIBILITY_ALWAYS_ON")) {
        QElapsedTimer waited;
        waited.start();
        while (!QAccessible::isActive() && waited.elapsed() < 5000)
            QApplication::processEvents(QEventLoop::AllEvents, 50);
        std::fprintf(stderr, "accessibility %s\n", QAccessible::isActive() ? "active" : "inactive");
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
