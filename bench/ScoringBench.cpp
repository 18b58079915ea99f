// The scoring dialog with 70,000 keywords: rows loaded and then scored by
// its threads, shown a slice at a time. Prints the worst UI-thread stall
// (one turn of the event loop: a slice with the layout and painting it
// causes), how long loading and scoring take, and the progress bar's range.
#include "FrameWrites.h"
#include "LogLineQueue.h"
#include "SerialWorker.h"
#include "SetScore.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKeywords = 70000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<KeywordRow> Keywords()
{
    std::vector<KeywordRow> rows(kKeywords);
    for (int i = 0; i < kKeywords; ++i) {
        KeywordRow& row = rows[i];
        row.wordid = i + 1;
        row.wordtype = i % 4 == 3 ? 0 : 2 - i % 3;
        row.wordname = "keyword " + std::to_string(i);
        CopyToField(row.infofingerprint, i % 5 == 0 ? "-" : "sohu,163,sina");
        CopyToField(row.findtime, "2026-12-01 09:30:00");
    }
    return rows;
}

// Turns the event loop until `done`, and reports the longest turn.
template <class Done>
void Run(const char* what, Done done)
{
    double worst = 0;
    size_t turns = 0;
    const auto start = Clock::now();
    while (!done()) {
        const auto turn = Clock::now();
        QApplication::processEvents();
        worst = std::max(worst, Ms(Clock::now() - turn));
        ++turns;
    }
    std::printf("  %s: %.0f ms in %zu turns of the event loop, worst UI-thread stall %.1f ms\n", what,
                Ms(Clock::now() - start), turns, worst);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    // The rule list is never opened: its writes go nowhere.
    SerialWorker worker;
    LogLineQueue log;
    FrameWrites ruleWrites(worker, 0, log);
    CSetScore dialog(ruleWrites);
    dialog.SetKeywordList(Keywords());
    dialog.SetRule(L"100*5*3*10|80*4*2*10|60*3*1*5|");
    dialog.resize(800, 600);
    std::printf("scoring dialog, %d keywords:\n", kKeywords);

    const auto opened = Clock::now();
    dialog.OnInitDialog();
    dialog.show();
    std::printf("  opening (rows cleared, roots made, load started): %.1f ms\n", Ms(Clock::now() - opened));
    Run("loading", [&] { return dialog.IsLoaded(); });

    dialog.OnScore();
    Run("scoring", [&] { return dialog.IsScored(); });
    std::printf("  score %s, progress %d of %d\n", qPrintable(dialog.ResultText()->text()),
                dialog.Progress()->value(), dialog.Progress()->maximum());
    return 0;
}
