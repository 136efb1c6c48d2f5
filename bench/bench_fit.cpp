// SPDX-License-Identifier: GPL-3.0-or-later
// Fitting a text to the quiz window's question box, and the bank tool's measure of it, for texts
// of 10 to 1,000,000 characters, one word or many: the cost grows no faster than the text.
#include <benchmark/benchmark.h>

#include <QFont>
#include <QString>
#include <memory>
#include <string>

#include "banktool/Fit.h"
#include "toolkit/qt/Widgets.h"

namespace {

using kelvoran::toolkit::qt::LabelWidget;

// Qt offscreen, with the window's stand-in fonts: the bank tool's measure starts it.
kelvoran::banktool::Measure& measure() {
    static const std::unique_ptr<kelvoran::banktool::Measure> m = kelvoran::banktool::windowMeasure();
    return *m;
}

std::string text(long length, bool blanks) {
    std::string s(static_cast<std::size_t>(length), 'w');
    if (blanks)
        for (std::size_t i = 6; i < s.size(); i += 7) s[i] = ' ';
    return s;
}

// The question box: 332 by 59 pixels, Arial 12 bold on its stand-in, keeping its text inside it.
void LabelFit(benchmark::State& state) {
    measure();
    const bool blanks = state.range(1) != 0;
    const std::string bytes = text(state.range(0), blanks);
    const QString whole = QString::fromStdString(bytes);
    QFont font("Liberation Sans");
    font.setPixelSize(16);
    font.setBold(true);
    int layouts = 0;
    for (auto _ : state) {
        LabelWidget label(nullptr);
        label.setTextFormat(Qt::PlainText);
        label.setAlignment(Qt::AlignLeft | Qt::AlignTop);
        label.setWordWrap(true);
        label.setIndent(0);
        label.setFont(font);
        label.setGeometry(0, 0, 332, 59);
        label.setKeepsToBox(true);
        label.showText(whole);
        benchmark::DoNotOptimize(label.text());
        layouts = label.layouts().count;
    }
    state.SetComplexityN(state.range(0));
    state.counters["layouts"] = layouts;
    state.SetLabel(blanks ? "words" : "one word");
}

// The bank tool's measure of a question and of an answer of that text.
void ToolMeasure(benchmark::State& state) {
    const bool blanks = state.range(1) != 0;
    const std::string bytes = text(state.range(0), blanks);
    for (auto _ : state) {
        benchmark::DoNotOptimize(measure().question(bytes));
        benchmark::DoNotOptimize(measure().answer(bytes));
    }
    state.SetComplexityN(state.range(0));
    state.SetLabel(blanks ? "words" : "one word");
}

void sizes(benchmark::internal::Benchmark* b) {
    for (long blanks : {0, 1})
        for (long n : {10L, 100L, 1'000L, 10'000L, 100'000L, 1'000'000L}) b->Args({n, blanks});
}

BENCHMARK(LabelFit)->Apply(sizes)->Unit(benchmark::kMillisecond)->Complexity();
BENCHMARK(ToolMeasure)->Apply(sizes)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
