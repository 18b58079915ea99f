// The tree-list as the scoring dialog fills it: 70,000 keyword rows under
// three expanded class roots, in batches as a loading thread would post
// them, then one cell set on each row as the scoring results come in.
// Prints the worst UI-thread stall per batch (the batch itself and the
// layout and painting it causes before the UI thread is free again) and the
// time from the first batch until the first rows are painted.
#include "TreeListCtrl.h"

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRows = 70000;
constexpr int kRoots = 3;
constexpr int kBatch = 1000;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// Notes the first paint of the rows after it is armed.
class FirstPaint : public QObject {
public:
    void Arm() { armed_ = true; }
    Clock::time_point At() const { return at_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (armed_ && event->type() == QEvent::Paint && at_ == Clock::time_point{}) {
            // After the paint itself.
            const bool handled = QObject::eventFilter(watched, event);
            static_cast<QWidget*>(watched)->removeEventFilter(this);
            at_ = Clock::now();
            return handled;
        }
        return false;
    }

private:
    bool armed_ = false;
    Clock::time_point at_{};
};

struct Stalls {
    std::vector<double> ms;

    void Print(const char* what) const
    {
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        double total = 0;
        for (double m : ms)
            total += m;
        std::printf("  %s: %zu batches of %d, worst stall %.1f ms, median %.1f ms, total %.0f ms\n", what,
                    sorted.size(), kBatch, sorted.back(), sorted[sorted.size() / 2], total);
    }
};

// Runs one batch and everything it leaves queued for the UI thread.
template <class Batch>
double Stall(Batch batch)
{
    const auto start = Clock::now();
    batch();
    QApplication::processEvents();
    return Ms(Clock::now() - start);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);

    CTreeListCtrl tree(CTreeListCtrl::TVS_HASBUTTONS | CTreeListCtrl::TVS_HASLINES | CTreeListCtrl::TVS_LINESATROOT |
                       CTreeListCtrl::TVS_FULLROWSELECT);
    tree.SetExtendedStyle(CTreeListCtrl::TLS_EX_GRIDLINES | CTreeListCtrl::TLS_EX_ALTROWS |
                          CTreeListCtrl::TLS_EX_CELLSELECT);
    for (const char* title : {"关键字", "信息指纹", "时间", "检测情况"})
        tree.InsertColumn(QString::fromUtf8(title));
    HTREEITEM roots[kRoots];
    for (int i = 0; i < kRoots; ++i) {
        roots[i] = tree.InsertItem(QStringLiteral("root %1").arg(i));
        tree.Expand(roots[i], CTreeListCtrl::TVE_EXPAND);
    }
    tree.resize(800, 600);
    tree.show();
    QApplication::processEvents();

    FirstPaint firstPaint;
    tree.viewport()->installEventFilter(&firstPaint);

    std::vector<HTREEITEM> items;
    items.reserve(kRows);
    Stalls inserts;
    const auto start = Clock::now();
    firstPaint.Arm();
    for (int from = 0; from < kRows; from += kBatch) {
        inserts.ms.push_back(Stall([&] {
            std::vector<QStringList> rows[kRoots];
            for (int row = from; row < from + kBatch; ++row)
                rows[row % kRoots].push_back({QStringLiteral("keyword %1").arg(row), QStringLiteral("name a,name b"),
                                              QStringLiteral("2024-05-01 10:00:00")});
            for (int root = 0; root < kRoots; ++root)
                for (HTREEITEM item : tree.InsertItems(roots[root], rows[root]))
                    items.push_back(item);
        }));
    }
    const auto inserted = Clock::now();

    Stalls cells;
    for (size_t from = 0; from < items.size(); from += kBatch) {
        cells.ms.push_back(Stall([&] {
            for (size_t i = from; i < std::min(items.size(), from + kBatch); ++i)
                tree.SetItemText(items[i], i % 2 ? QStringLiteral("合格") : QStringLiteral("不合格"), 3);
        }));
    }
    const auto scored = Clock::now();

    std::printf("tree-list, %d rows under %d expanded roots, 4 variable columns, 800 x 600:\n", kRows, kRoots);
    inserts.Print("insert");
    cells.Print("one cell set on each row");
    std::printf("  first paint %.1f ms after the first batch began\n", Ms(firstPaint.At() - start));
    std::printf("  all rows in %.0f ms, all cells set %.0f ms later\n", Ms(inserted - start), Ms(scored - inserted));
    return 0;
}
