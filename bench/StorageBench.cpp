// What large texts cost the converter window in time and memory, each next to its floor: many
// short lines decoded, pasted and converted; a one-line paste and the conversions beside the
// codec alone plus one copy of its output; the first keystroke after a jump in a long line;
// Ctrl+A and Delete of a large text. Each runs once, as a person meets it, to the boxes painted;
// seconds, milliseconds and megabytes are counters. Offscreen: a paste comes from the clipboard
// in this process, whose transfer is Qt handing out its text as bytes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "conversion/PercentHex.h"
#include "dialogs/ConverterDlg.h"
#include "platform/Testing.h"
#include "resources/resource.h"

namespace pt = platform::testing;

namespace {

CDialog* g_dialog = nullptr;

constexpr std::int64_t kMB = 1000 * 1000;

CWnd& Box(int nID) { return *g_dialog->GetDlgItem(nID); }
void SetBox(int nID, const std::string& bytes) { Box(nID).SetWindowText(CString(bytes)); }
void Paint() { pt::PaintNow(*g_dialog); }

// Japanese and ASCII words with line breaks, as a pasted document would be.
std::string Document(std::size_t bytes) {
    static const char* const kWords[] = {"日本語", "テキスト", " ", "abc", "\n", "かな", "2026"};
    std::mt19937 rng(1);
    std::string text;
    text.reserve(bytes + 16);
    while (text.size() < bytes) text += kWords[rng() % 7];
    return text;
}

// One line of the encoded form: "%E6%97%A5%61..."
std::string EncodedLine(std::size_t bytes) {
    static const char* const kEscapes[] = {"%E6", "%97", "%A5", "%61", "%20", "%0A"};
    std::string line;
    line.reserve(bytes + 3);
    for (std::size_t i = 0; line.size() < bytes; ++i) line += kEscapes[i % 6];
    line.resize(bytes);
    return line;
}

std::string Repeated(const std::string& piece, std::size_t times) {
    std::string out;
    out.reserve(piece.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += piece;
    return out;
}

std::int64_t StatusField(const char* field) {
    std::ifstream status("/proc/self/status");
    const std::string name = field;
    for (std::string line; std::getline(status, line);)
        if (line.rfind(name, 0) == 0) return std::stoll(line.substr(name.size())) * 1024;
    return 0;
}
double PeakMB() { return static_cast<double>(StatusField("VmHWM:")) / kMB; }
double ResidentMB() { return static_cast<double>(StatusField("VmRSS:")) / kMB; }
void ResetPeak() { std::ofstream("/proc/self/clear_refs") << "5"; }

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// One copy of `bytes` bytes into fresh memory: the floor's memcpy.
double CopySeconds(const CString& from) {
    const auto start = Clock::now();
    CString to;
    char* p = to.GetBufferSetLength(from.GetLength());
    std::memcpy(p, from.GetString(), static_cast<std::size_t>(from.GetLength()));
    to.ReleaseBuffer(from.GetLength());
    benchmark::DoNotOptimize(to.GetString());
    return Seconds(start);
}

void Empty() {
    SetBox(IDC_PLAIN, "");
    SetBox(IDC_ENCODED, "");
    Paint();
}

// 40 M line feeds ("%0A" x 40,000,000) decoded into the upper box, to the window painted.
void BM_LineFeedsDecoded(benchmark::State& state) {
    for (auto _ : state) {
        Empty();
        SetBox(IDC_ENCODED, Repeated("%0A", 40'000'000));
        Paint();
        ResetPeak();
        const auto start = Clock::now();
        pt::Click(Box(IDCANCEL));
        Paint();
        state.counters["shown_s"] = Seconds(start);
        state.counters["peak_MB"] = PeakMB();
    }
    state.counters["held_MB"] = 160;
    Empty();
}

// 100 MB of 10-byte lines pasted into the upper box, encoded and decoded, each painted.
void BM_TenByteLines(benchmark::State& state) {
    for (auto _ : state) {
        Empty();
        pt::SetClipboardText(Repeated("123456789\n", 10'000'000));
        pt::Click(Box(IDC_PLAIN));
        Paint();
        ResetPeak();
        auto start = Clock::now();
        pt::PressKey(pt::Key::V, pt::Ctrl);
        Paint();
        state.counters["paste_s"] = Seconds(start);
        pt::SetClipboardText("");
        start = Clock::now();
        pt::Click(Box(IDOK));
        Paint();
        state.counters["encode_s"] = Seconds(start);
        SetBox(IDC_PLAIN, "");
        Paint();
        start = Clock::now();
        pt::Click(Box(IDCANCEL));
        Paint();
        state.counters["decode_s"] = Seconds(start);
        state.counters["peak_MB"] = PeakMB();
    }
    state.counters["held_MB"] = 400;
    Empty();
}

// A 300 MB one-line paste into the empty lower box, beside the clipboard's bytes taken once and
// copied once (floor_s), and one copy alone (copy_s).
void BM_OneLinePaste(benchmark::State& state) {
    const std::string line = EncodedLine(300 * kMB);
    for (auto _ : state) {
        Empty();
        pt::SetClipboardText(line);
        pt::Click(Box(IDC_ENCODED));
        Paint();
        auto start = Clock::now();
        pt::PressKey(pt::Key::V, pt::Ctrl);
        state.counters["key_s"] = Seconds(start);
        Paint();
        state.counters["paste_s"] = Seconds(start);
        // The floor: the bytes taken from the clipboard (here Qt's text of it, the transfer of
        // this platform) and copied once.
        start = Clock::now();
        benchmark::DoNotOptimize(pt::ClipboardText().size());
        state.counters["floor_s"] = Seconds(start);
        state.counters["copy_s"] = CopySeconds(CString(line));
        pt::SetClipboardText("");
    }
    Empty();
}

// 100 MB encoded and its encoding decoded, each to the window painted, beside the codec alone
// plus one copy of its output.
void BM_ConversionsBesideTheirFloor(benchmark::State& state) {
    for (auto _ : state) {
        Empty();
        CString plain(Document(100 * kMB));
        Box(IDC_PLAIN).SetWindowText(plain);
        Paint();
        auto start = Clock::now();
        pt::Click(Box(IDOK));
        Paint();
        state.counters["encode_s"] = Seconds(start);
        start = Clock::now();
        CString encoded = PercentEncode(plain);
        const double codec = Seconds(start);
        state.counters["encode_floor_s"] = codec + CopySeconds(encoded);

        SetBox(IDC_PLAIN, "");
        Paint();
        start = Clock::now();
        pt::Click(Box(IDCANCEL));
        Paint();
        state.counters["decode_s"] = Seconds(start);
        start = Clock::now();
        const CString decoded = PercentDecode(encoded);
        state.counters["decode_floor_s"] = Seconds(start) + CopySeconds(decoded);
    }
    Empty();
}

// The first keystroke after the caret jumps to another part of a 300 MB line (the scroll bar's
// thumb moved, then a click), and the one after it; each typed and painted.
void BM_FirstKeystrokeAfterAJump(benchmark::State& state) {
    Empty();
    SetBox(IDC_ENCODED, EncodedLine(300 * kMB));
    CWnd& box = Box(IDC_ENCODED);
    pt::Click(box);
    Paint();
    const CRect r = pt::PixelRect(box);
    double worstFirst = 0, sumFirst = 0, worstNext = 0;
    int jumps = 0;
    for (auto _ : state) {
        for (const double at : {0.5, 0.2, 0.8, 0.35, 0.65}) {
            pt::ScrollHorizontally(box, at);
            Paint();
            pt::ClickAt(box, r.Width() / 2, r.Height() / 2);
            Paint();
            auto start = Clock::now();
            pt::TypeText("x");
            Paint();
            const double first = Seconds(start) * 1000;
            start = Clock::now();
            pt::TypeText("y");
            Paint();
            const double next = Seconds(start) * 1000;
            worstFirst = std::max(worstFirst, first);
            worstNext = std::max(worstNext, next);
            sumFirst += first;
            ++jumps;
        }
    }
    state.counters["first_worst_ms"] = worstFirst;
    state.counters["first_mean_ms"] = sumFirst / jumps;
    state.counters["next_worst_ms"] = worstNext;
    Empty();
}

// Ctrl+A, then Backspace, in the upper box holding 200 MB: the time to the box painted empty,
// and resident memory before and after (the undo step keeps the text).
void BM_SelectAllAndDelete(benchmark::State& state) {
    for (auto _ : state) {
        Empty();
        Box(IDC_PLAIN).SetWindowText(CString(EncodedLine(200 * kMB)));
        pt::Click(Box(IDC_PLAIN));
        Paint();
        state.counters["before_MB"] = ResidentMB();
        ResetPeak();
        const auto start = Clock::now();
        pt::PressKey(pt::Key::A, pt::Ctrl);
        pt::PressKey(pt::Key::Backspace);
        Paint();
        state.counters["delete_ms"] = Seconds(start) * 1000;
        state.counters["after_MB"] = ResidentMB();
        state.counters["peak_MB"] = PeakMB();
    }
    Empty();
}

BENCHMARK(BM_LineFeedsDecoded)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_TenByteLines)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_OneLinePaste)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_ConversionsBesideTheirFloor)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_FirstKeystrokeAfterAJump)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_SelectAllAndDelete)->Iterations(1)->Unit(benchmark::kSecond);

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
