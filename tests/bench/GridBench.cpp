// A burst of discovery answers into the real window: the application's frame searches a
// lab fleet of simulated cameras, and the discovery engine hands the answers to the
// user-interface thread, which merges and shows them. Measures the longest stall of the
// event loop (a 1 ms timer that should fire throughout), the time until the last device is
// listed, and until the grid has painted once every row is in it.
//   grid_bench [DEVICES]   (root: it builds a private network lab; default 2000)
#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WidgetUiThread.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceTreeView.h"
#include "settings/Session.h"
#include "support/CameraFleet.h"
#include "support/Lab.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <cstdio>

using namespace quillon;

namespace {

// The time of the rows' last paint.
class PaintWatch : public QObject
{
public:
    explicit PaintWatch(const QElapsedTimer& clock) : m_clock(clock) {}
    qint64 lastPaintMs = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            lastPaintMs = m_clock.elapsed();
        return false;
    }

private:
    const QElapsedTimer& m_clock;
};

} // namespace

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    if (!testing::RunningAsRoot()) {
        std::fprintf(stderr, "grid_bench: run as root (it builds a private network lab)\n");
        return 2;
    }
    testing::Lab lab({testing::HostAddressOf(10)});
    lab.StartFleet(testing::CameraFleet(count, 10));
    lab.EnterHost();
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    WidgetUiThread ui;
    Session session(ui, [] { std::fprintf(stderr, "grid_bench: Send fail\n"); });
    MainFrame frame(session, ui, TheRealClock());
    SetLanguage(kLanguageEnglish);
    frame.show();
    QApplication::processEvents();

    QElapsedTimer clock;
    PaintWatch paints(clock);
    frame.Dialog()->Grid()->Tree()->viewport()->installEventFilter(&paints);
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer heartbeat;
    heartbeat.setInterval(1);
    QObject::connect(&heartbeat, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });
    qint64 allListedMs = -1;
    QTimer watch;
    watch.setInterval(1);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (allListedMs < 0 && session.Owner().DeviceCount() == count) {
            allListedMs = clock.elapsed();
            frame.Dialog()->Grid()->Tree()->viewport()->update();
        }
    });

    clock.start();
    heartbeat.start();
    watch.start();
    frame.Start(); // the first search
    while ((allListedMs < 0 || paints.lastPaintMs < allListedMs) && clock.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    heartbeat.stop();

    std::printf("devices %d  listed %d  last device listed %lld ms  painted with every row %lld ms  "
                "longest event-loop stall %lld ms   target: stall 50 ms or less\n",
                count, session.Owner().DeviceCount(), static_cast<long long>(allListedMs),
                static_cast<long long>(paints.lastPaintMs), static_cast<long long>(longestStall));
    frame.close();
    return session.Owner().DeviceCount() == count ? 0 : 1;
}
