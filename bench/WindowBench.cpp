// How long the converter window takes to react to what a person does with large texts, from the
// input to the boxes painted: setting the text in a box, laying it out and drawing it is what a
// person waits for, far more than the conversion. Every input is a real Qt event sent through
// the platform's test support, so the figures hold whatever edit box the platform uses.
#include <benchmark/benchmark.h>

#include <chrono>
#include <fstream>
#include <random>
#include <string>

#include "dialogs/ConverterDlg.h"
#include "platform/Testing.h"
#include "resources/resource.h"

namespace pt = platform::testing;

namespace {

CDialog* g_dialog = nullptr;  // the window the benchmarks drive, open for the whole run

constexpr std::int64_t kMB = 1000 * 1000;

// Japanese and ASCII words with line breaks, as a pasted document would be.
std::string Document(std::size_t bytes) {
    static const char* const kWords[] = {"日本語", "テキスト", " ", "abc", "\n", "かな", "2026"};
    std::mt19937 rng(1);
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) text += kWords[rng() % 7];
    return text;
}

// One line of the encoded form, as the lower box holds after an encoding: "%E6%97%A5%61..."
std::string EncodedLine(std::size_t bytes) {
    static const char* const kEscapes[] = {"%E6", "%97", "%A5", "%61", "%20", "%0A"};
    std::string line;
    line.reserve(bytes + 3);
    for (std::size_t i = 0; line.size() < bytes; ++i) line += kEscapes[i % 6];
    line.resize(bytes);
    return line;
}

CWnd& Box(int nID) { return *g_dialog->GetDlgItem(nID); }

void SetBox(int nID, const std::string& bytes) { Box(nID).SetWindowText(CString(bytes)); }

void Paint() { pt::PaintNow(*g_dialog); }

// The middle of a control, in its own pixels.
CPoint Centre(CWnd& control) {
    const CRect r = pt::PixelRect(control);
    return {r.Width() / 2, r.Height() / 2};
}

// The lower box holding one line of `bytes` bytes, painted, with the caret at its end (Ctrl+End)
// or in its middle (the scroll bar's thumb moved half-way, then a click in the box's middle).
enum Where : int { kEnd = 0, kMiddle = 1 };
void PrepareLine(std::int64_t bytes, Where where) {
    SetBox(IDC_ENCODED, EncodedLine(static_cast<std::size_t>(bytes)));
    CWnd& box = Box(IDC_ENCODED);
    pt::Click(box);
    Paint();
    if (where == kEnd) {
        pt::PressKey(pt::Key::End, pt::Ctrl);
    } else {
        pt::ScrollHorizontally(box, 0.5);
        Paint();
        const CPoint c = Centre(box);
        pt::ClickAt(box, c.x, c.y);
    }
    Paint();
}

// Peak resident memory of this process since the last ResetPeakMemory, in bytes.
std::int64_t PeakMemory() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    return 0;
}
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
}

// Encode: the upper box holds the document; the button press ends with the encoded form (one
// line, three bytes per byte of text) painted in the lower box.
void BM_EncodeToPainted(benchmark::State& state) {
    const std::string text = Document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, text);
        SetBox(IDC_ENCODED, "");
        Paint();
        state.ResumeTiming();
        pt::Click(Box(IDOK));
        Paint();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Decode: the lower box holds the encoded form; the press ends with the document painted above.
void BM_DecodeToPainted(benchmark::State& state) {
    SetBox(IDC_PLAIN, Document(static_cast<std::size_t>(state.range(0))));
    pt::Click(Box(IDOK));
    CString encoded;
    Box(IDC_ENCODED).GetWindowText(encoded);
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, "");
        Box(IDC_ENCODED).SetWindowText(encoded);
        Paint();
        state.ResumeTiming();
        pt::Click(Box(IDCANCEL));
        Paint();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Ctrl+End in the lower box after 10 MB of text were encoded into it, to the repaint.
void BM_CtrlEndInEncoded(benchmark::State& state) {
    SetBox(IDC_PLAIN, Document(static_cast<std::size_t>(state.range(0))));
    pt::Click(Box(IDOK));
    Paint();
    for (auto _ : state) {
        state.PauseTiming();
        pt::Click(Box(IDC_ENCODED));
        pt::PressKey(pt::Key::Home, pt::Ctrl);
        Paint();
        state.ResumeTiming();
        pt::PressKey(pt::Key::End, pt::Ctrl);
        Paint();
    }
}

// One keystroke in a long line, to the repaint: range(0) the line's bytes, range(1) where the
// caret is (Where), range(2) 0 for a typed character, 1 for Backspace. Each keystroke changes the
// line by one byte, which does not matter at these lengths.
void BM_Keystroke(benchmark::State& state) {
    PrepareLine(state.range(0), static_cast<Where>(state.range(1)));
    const bool backspace = state.range(2) == 1;
    for (auto _ : state) {
        if (backspace)
            pt::PressKey(pt::Key::Backspace);
        else
            pt::TypeText("x");
        Paint();
    }
}

// A click in the middle of a long line, scrolled to its middle: the caret placed, then painted.
// Clicks alternate between two points so that each one moves the caret.
void BM_ClickInTheMiddle(benchmark::State& state) {
    PrepareLine(state.range(0), kMiddle);
    CWnd& box = Box(IDC_ENCODED);
    const CPoint c = Centre(box);
    int step = 0;
    for (auto _ : state) {
        pt::ClickAt(box, c.x + (step++ % 2 == 0 ? -40 : 40), c.y);
        Paint();
    }
}

// The horizontal scroll bar's thumb dragged across a long line: the time of one frame (thumb
// moved by 1/64 of the range, box repainted); frames/s beside it.
void BM_HorizontalScrollFrame(benchmark::State& state) {
    PrepareLine(state.range(0), kEnd);
    CWnd& box = Box(IDC_ENCODED);
    int frame = 0;
    for (auto _ : state) {
        const int i = frame++ % 128;
        pt::ScrollHorizontally(box, (i < 64 ? i : 127 - i) / 63.0);
        Paint();
    }
    state.counters["frames"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// 100 MB of text set in the upper box as a paste puts it there, encoded and decoded again, each
// to the window painted; seconds of each step and the process's peak memory as counters.
void BM_HundredMegabytes(benchmark::State& state) {
    const std::string text = Document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, "");
        SetBox(IDC_ENCODED, "");
        Paint();
        ResetPeakMemory();
        state.ResumeTiming();
        auto start = std::chrono::steady_clock::now();
        SetBox(IDC_PLAIN, text);
        Paint();
        state.counters["set_s"] = Seconds(start);
        start = std::chrono::steady_clock::now();
        pt::Click(Box(IDOK));
        Paint();
        state.counters["encode_s"] = Seconds(start);
        SetBox(IDC_PLAIN, "");
        Paint();
        start = std::chrono::steady_clock::now();
        pt::Click(Box(IDCANCEL));
        Paint();
        state.counters["decode_s"] = Seconds(start);
        state.counters["peak_MB"] = static_cast<double>(PeakMemory()) / kMB;
    }
    // What the boxes hold at the end: the text above and its encoding below.
    state.counters["held_MB"] = static_cast<double>(4 * state.range(0)) / kMB;
}

// Decode of 100 MB of Shift_JIS text to the window painted, with 自動判定 off (range 0; the code
// page chosen by hand) and on (1): what telling the code page from the decoded bytes adds.
void BM_DecodeHundredMegabytes(benchmark::State& state) {
    // 日本語 テキスト かな in Shift_JIS, with ASCII words and line ends.
    static const char* const kWords[] = {"\x93\xFA\x96\x7B\x8C\xEA",
                                         "\x83\x65\x83\x4C\x83\x58\x83\x67",
                                         " ",
                                         "abc",
                                         "\n",
                                         "\x82\xA9\x82\xC8",
                                         "2026"};
    std::mt19937 rng(1);
    std::string text;
    text.reserve(100 * kMB + 16);
    while (text.size() < static_cast<std::size_t>(100 * kMB)) text += kWords[rng() % 7];
    SetBox(IDC_PLAIN, text);
    text = {};
    pt::Click(Box(IDOK));
    CString encoded;
    Box(IDC_ENCODED).GetWindowText(encoded);
    pt::ChooseSystemMenuEntry(*g_dialog, SC_CODEPAGE_SHIFT_JIS);
    if (state.range(0) == 1) pt::ChooseSystemMenuEntry(*g_dialog, SC_CODEPAGE_AUTO);
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, "");
        Box(IDC_ENCODED).SetWindowText(encoded);
        Paint();
        state.ResumeTiming();
        pt::Click(Box(IDCANCEL));
        Paint();
    }
    SetBox(IDC_PLAIN, "");
    SetBox(IDC_ENCODED, "");
    pt::ChooseSystemMenuEntry(*g_dialog, SC_CODEPAGE_UTF8);
    state.SetLabel(state.range(0) == 1 ? "自動判定" : "Shift_JIS by hand");
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 100 * kMB);
}

BENCHMARK(BM_EncodeToPainted)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Arg(10 * kMB)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeToPainted)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CtrlEndInEncoded)->Arg(10 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Keystroke)
    ->ArgNames({"line", "middle", "backspace"})
    ->ArgsProduct({{3 * kMB, 30 * kMB}, {kEnd, kMiddle}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClickInTheMiddle)->Arg(30 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HorizontalScrollFrame)->Arg(30 * kMB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeHundredMegabytes)->Arg(0)->Arg(1)->Iterations(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HundredMegabytes)->Arg(100 * kMB)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    pt::InitToolkit(argc, argv);
    CWinApp app;
    CConverterDlg dlg;
    app.m_pMainWnd = &dlg;
    pt::OnNextModalRun([](CDialog& d) {
        g_dialog = &d;
        benchmark::RunSpecifiedBenchmarks();
        d.EndDialog(IDOK);
    });
    dlg.DoModal();
    benchmark::Shutdown();
    return 0;
}
