#pragma once
// What every lab test of the window stands on: the window as the application builds it, a
// hand that answers its message boxes, and a way to drive the dialog a task button opens.
#include "ListObserver.h"
#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WidgetUiThread.h"
#include "controls/MessageBox.h"
#include "controls/SkinButton.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceListModel.h"
#include "settings/Session.h"
#include "support/CompressedClock.h"

#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <map>
#include <string>
#include <vector>

namespace quillon::testing {

// How long a test waits for the window's first search to list the fleet, on a loaded machine too.
constexpr int kSearchMs = 8000;

// The window as the application builds it, shown and started in English, its waits compressed
// so a task's polls and reboots take seconds; a test that must outlast a watcher compresses more.
struct WindowInLab
{
    WidgetUiThread ui;
    CompressedClock clock;
    Session session{ui, [] {}};
    MainFrame frame{session, ui, clock};
    // Every status each row has shown, in order: the path a task took it along.
    std::map<DeviceKey, std::vector<int>> history;
    ListObserver observer{session.Owner(),
                          [this](DeviceKey key, int status) { history[key].push_back(status); }};

    explicit WindowInLab(long compression = 20) : clock(compression)
    {
        SetLanguage(kLanguageEnglish);
        frame.show();
        frame.Start();
    }
    ~WindowInLab() { frame.close(); }
    MainDialog& Dialog() { return *frame.Dialog(); }
    DeviceListModel& Model() { return *Dialog().Grid()->Model(); }
    DeviceListOwner& Owner() { return session.Owner(); }
    const DeviceList& List() { return session.Owner().List(); }
    // The device row listed at an address, 0 when none: how a device moved elsewhere is found again.
    DeviceKey Row(const std::string& address)
    {
        for (const DeviceKey key : List().TopLevelRows()) {
            if (List().GetCellText(key, ColumnId::Address) == address)
                return key;
        }
        return 0;
    }
    // What the user reads in a row's Status column, the last one.
    QString StatusCell(DeviceKey key)
    {
        return Model().IndexOf(key, Model().columnCount() - 1).data().toString();
    }
};

// Answers each message box as it appears, as a user would with OK, and records its text. The
// wait box (no title, no buttons) is left to its task; each text it shows is recorded once.
class BoxAnswerer : public QObject
{
public:
    BoxAnswerer()
    {
        m_timer.setInterval(10); // often enough to catch a wait box that is up only briefly
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<MessageBox*>(QApplication::activeModalWidget());
            if (!box)
                return;
            if (box->windowTitle().isEmpty()) {
                if (waits.isEmpty() || waits.last() != box->accessibleDescription())
                    waits << box->accessibleDescription();
                return;
            }
            texts << box->accessibleDescription();
            box->accept();
        });
        m_timer.start();
    }
    QStringList texts; // the boxes answered
    QStringList waits; // the wait box's texts

private:
    QTimer m_timer;
};

// Presses a task button and, once the task's dialog of type T (not one of its message boxes) is
// the modal window, hands it to `act` as a user's hands. A dialog `act` leaves open (a check in
// it failed) is closed, so the task ends instead of waiting for a user. Returns when the task has
// ended: whether its dialog came.
template <typename T, typename Act> bool DriveTaskDialog(WindowInLab& window, int button, Act act)
{
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || qobject_cast<MessageBox*>(dialog))
            return;
        poll.stop();
        seen = true;
        act(*dialog);
        if (dialog->isVisible())
            dialog->close();
    });
    poll.start();
    window.Dialog().TaskButton(button)->click();
    return seen;
}

} // namespace quillon::testing
