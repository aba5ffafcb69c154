// How long the converter window takes to encode and decode large texts, boxes included: setting
// the text in a box and laying it out is what a person waits for, far more than the conversion.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "dialogs/ConverterDlg.h"
#include "platform/Testing.h"
#include "resources/resource.h"

namespace pt = platform::testing;

namespace {

CDialog* g_dialog = nullptr;  // the window the benchmarks drive, open for the whole run

// Japanese and ASCII words with line breaks, as a pasted document would be.
std::string Document(std::size_t bytes) {
    static const char* const kWords[] = {"日本語", "テキスト", " ", "abc", "\n", "かな", "2026"};
    std::mt19937 rng(1);
    std::string text;
    while (text.size() < bytes) text += kWords[rng() % 7];
    return text;
}

void SetBox(int nID, const std::string& bytes) {
    g_dialog->GetDlgItem(nID)->SetWindowText(CString(bytes));
}

// Encode: the upper box holds the document, the encoded form (one long line) fills the lower box.
void BM_EncodeInTheWindow(benchmark::State& state) {
    const std::string text = Document(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, text);
        SetBox(IDC_ENCODED, "");
        state.ResumeTiming();
        pt::Click(*g_dialog->GetDlgItem(IDOK));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

// Decode: the lower box holds the encoded form, the document fills the upper box.
void BM_DecodeInTheWindow(benchmark::State& state) {
    CString encoded;
    SetBox(IDC_PLAIN, Document(static_cast<std::size_t>(state.range(0))));
    pt::Click(*g_dialog->GetDlgItem(IDOK));
    g_dialog->GetDlgItem(IDC_ENCODED)->GetWindowText(encoded);
    for (auto _ : state) {
        state.PauseTiming();
        SetBox(IDC_PLAIN, "");
        g_dialog->GetDlgItem(IDC_ENCODED)->SetWindowText(encoded);
        state.ResumeTiming();
        pt::Click(*g_dialog->GetDlgItem(IDCANCEL));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}

BENCHMARK(BM_EncodeInTheWindow)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeInTheWindow)
    ->Arg(64 << 10)
    ->Arg(1 << 20)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond);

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
