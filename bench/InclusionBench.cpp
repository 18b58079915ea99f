// An inclusion check of 10,000 URLs with a scripted engine that reports
// every URL back to back: how late a 10 ms timer on the UI thread fires
// meanwhile (worst, 99th percentile), the time until the summary, then the
// export of the 10,000 rows (the UI thread's part and the whole write).
#include "CodePage.h"
#include "FileDialog.h"
#include "Messages.h"
#include "PumpUntil.h"
#include "ScriptedUrlEngine.h"
#include "StallMeter.h"
#include "StoreUrlManagerFram.h"

#include <QApplication>
#include <QFile>

#include <sys/resource.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kUrls = 10000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::vector<InclusionQueryRow> Rows()
{
    std::vector<InclusionQueryRow> rows;
    for (int id = 0; id < kUrls; ++id)
        rows.push_back({id, "", "", "", "http://site" + std::to_string(id % 97) + ".example.cn/page/" +
                                            std::to_string(id) + ".html",
                        codepage::WideToAnsi(L"关键词" + std::to_wstring(id % 500)), ""});
    return rows;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    auto script = std::make_shared<ScriptedUrlEngine::Script>();
    CStoreUrlManagerFram* frame =
        CStoreUrlManagerFram::Create(kNoWindow, [script] { return new ScriptedUrlEngine(script); });
    if (!frame)
        return 1;
    frame->SetTitle(L"收录");
    frame->resize(1200, 800);
    frame->show();
    frame->SetRows(Rows());
    PostMessage(frame->Handle(), WM_LIST_SORT, 16);  // rank descending: every answer can move rows
    // The first paint loads the fonts: not part of the check.
    PumpUntil([] { return false; }, std::chrono::milliseconds(300));

    std::printf("inclusion check, %d URLs answered back to back:\n", kUrls);
    {
        StallMeter meter;
        const auto start = Clock::now();
        frame->StartQuery();
        const auto started = Clock::now();
        if (!PumpUntil([&] { return !frame->IsRunning(); }, std::chrono::minutes(5)))
            return 1;
        const auto finished = Clock::now();
        meter.Print("check");
        std::printf("  start: UI thread %.1f ms; summary after %.0f ms (%d answers)\n", Ms(started - start),
                    Ms(finished - start), frame->ResultCount());
    }

    const std::string path = "/tmp/inclusion-bench-" + std::to_string(getpid()) + ".xlsx";
    {
        FileDialogRecorder dialogs(QString::fromStdString(path));
        StallMeter meter;
        const auto start = Clock::now();
        frame->ExportReport();
        const auto handedOver = Clock::now();
        PumpUntil([&] { return QFile::exists(QString::fromStdString(path)); }, std::chrono::minutes(5));
        const auto written = Clock::now();
        meter.Print("export");
        std::printf("  export: UI thread %.1f ms, file written after %.0f ms (%.1f MB)\n", Ms(handedOver - start),
                    Ms(written - start), double(QFile(QString::fromStdString(path)).size()) / 1e6);
    }
    std::remove(path.c_str());
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("  peak memory %.0f MB\n", double(usage.ru_maxrss) / 1024);
    frame->Shutdown();
    PumpUntil([&] { return false; }, std::chrono::milliseconds(200));
    return 0;
}
