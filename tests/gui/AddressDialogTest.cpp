// The address dialog run from the window against simulated cameras in a private lab: its
// warnings in their order, its two layouts, and a static change of two devices followed
// until they answer on their new addresses.
#include "address/gui/AddressDialog.h"
#include "WindowInLab.h"
#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "cgi/HttpGet.h"
#include "controls/IpAddressEdit.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "devices/TaskStatus.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceListModel.h"
#include "support/Lab.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>
#include <memory>

using namespace quillon;
using namespace quillon::testing;

namespace {

nlohmann::json Camera(const char* address, const char* mac, const char* serial,
                      nlohmann::json knobs = nlohmann::json::object())
{
    nlohmann::json device = {{"kind", "camera"},    {"address", address},
                             {"mac", mac},          {"firmware", "R2K-T7Q-K3-V2.1.4"},
                             {"model", "IPC-2100"}, {"serial2", serial}};
    device.update(knobs);
    return device;
}

// Two cameras to move to static addresses, one whose address the allocation must skip, and
// two that take their new addresses from DHCP.
nlohmann::json Fleet()
{
    return {
        {"devices",
         {Camera("192.168.0.21", "00:1A:2B:00:05:21", "A"), Camera("192.168.0.22", "00:1A:2B:00:05:22", "B"),
          Camera("192.168.0.101", "00:1A:2B:00:05:99", "USED"),
          Camera("192.168.0.31", "00:1A:2B:00:05:31", "C", {{"dhcp_address", "192.168.0.201"}}),
          Camera("192.168.0.32", "00:1A:2B:00:05:32", "D", {{"dhcp_address", "192.168.0.202"}})}}};
}

constexpr int kFleetSize = 5;

// Change Network Address, its dialog in the hands of `act`; whether the dialog came.
template <typename Act> bool RunDialog(WindowInLab& window, Act act)
{
    return DriveTaskDialog<AddressDialog>(window, TaskCommand::ChangeAddress, act);
}

void SetFields(AddressDialog& dialog, const char* start, const char* netmask, const char* gateway)
{
    dialog.StartField()->SetText(QString::fromLatin1(start));
    dialog.NetmaskField()->SetText(QString::fromLatin1(netmask));
    dialog.GatewayField()->SetText(QString::fromLatin1(gateway));
}

QStringList Fields(const AddressDialog& dialog)
{
    return {dialog.StartField()->Text(), dialog.NetmaskField()->Text(), dialog.GatewayField()->Text()};
}

const QStringList kPresets{QStringLiteral("192.168.0.100"), QStringLiteral("255.255.255.0"),
                           QStringLiteral("192.168.0.254")};

} // namespace

class AddressDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        if (!testing::RunningAsRoot())
            QSKIP("the lab needs root");
        m_lab = std::make_unique<Lab>();
        m_lab->StartFleet(Fleet());
        m_lab->EnterHost();
    }
    void cleanupTestCase() { m_lab.reset(); }

    void ApplyWarnsOfTheFirstFaultAndSendsNothing()
    {
        struct Case
        {
            const char* what;
            const char* start;
            const char* netmask;
            const char* gateway;
            int warning;
        };
        // Each fault also carries the later ones where it can: only the first is reported.
        const Case cases[] = {
            {"netmask with a hole", "10.0.0.0", "255.255.0.255", "192.168.0.0", 545},
            {"start in another subnet", "192.168.1.10", "255.255.255.0", "192.168.0.0", 543},
            {"start not a host", "192.168.0.0", "255.255.255.0", "192.168.0.0", 544},
            {"gateway not a host", "192.168.0.10", "255.255.255.0", "192.168.0.0", 546},
            {"subnet used up", "192.168.0.255", "255.255.255.0", "192.168.0.254", 542},
        };
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), kFleetSize, kSearchMs);
        const DeviceKey first = window.Row("192.168.0.21");
        const DeviceKey second = window.Row("192.168.0.22");
        window.Owner().SetTicked(first, true);
        window.Owner().SetTicked(second, true);
        for (const Case& test : cases) {
            BoxAnswerer answerer;
            bool openAfterWarning = false;
            QVERIFY(RunDialog(window, [&](AddressDialog& dialog) {
                dialog.Static()->click();
                SetFields(dialog, test.start, test.netmask, test.gateway);
                dialog.ApplyButton()->click();
                openAfterWarning = dialog.isVisible();
                dialog.close();
            }));
            QCOMPARE(answerer.texts, QStringList{ToQString(LoadUiString(test.warning))});
            QVERIFY2(openAfterWarning, test.what);
            QCOMPARE(window.Owner().List().Find(first)->statusId, 0);
            QCOMPARE(window.Owner().List().Find(second)->statusId, 0);
        }
    }

    void ChoicesSwitchTheLayoutAndDynamicPresetsAgain()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), kFleetSize, kSearchMs);
        // A device in conflict is what an address change is for: the dialog opens for it.
        const DeviceKey device = window.Row("192.168.0.21");
        window.Owner().SetTicked(device, true);
        window.Owner().BlockRow(device);
        QStringList edited;
        QVERIFY(RunDialog(window, [&](AddressDialog& dialog) {
            QVERIFY(dialog.Dynamic()->isChecked());
            QCOMPARE(Fields(dialog), kPresets);
            QVERIFY(!dialog.StartField()->isVisible());
            for (const QLabel* label : dialog.findChildren<QLabel*>())
                QVERIFY(!label->isVisible());
            const int shortHeight = dialog.height();
            // Apply right below the choices, inside the short dialog.
            QVERIFY(dialog.ApplyButton()->geometry().top() > dialog.Static()->geometry().bottom());
            QVERIFY(dialog.ApplyButton()->geometry().bottom() < shortHeight);

            dialog.Static()->click();
            QVERIFY(dialog.Static()->isChecked() && !dialog.Dynamic()->isChecked());
            QVERIFY(dialog.height() > shortHeight);
            QVERIFY(dialog.GatewayField()->isVisible());
            QVERIFY(dialog.ApplyButton()->geometry().top() > dialog.GatewayField()->geometry().bottom());
            QVERIFY(dialog.ApplyButton()->geometry().bottom() < dialog.height());
            // Typed as a user types: a part above 255 reads as 255.
            QLineEdit* part = dialog.StartField()->findChildren<QLineEdit*>().first();
            part->selectAll();
            QTest::keyClicks(part, QStringLiteral("999"));
            edited = Fields(dialog);

            dialog.Dynamic()->click();
            QCOMPARE(Fields(dialog), kPresets);
            QCOMPARE(dialog.height(), shortHeight);
            QVERIFY(!dialog.GatewayField()->isVisible());

            QTest::keyClick(&dialog, Qt::Key_Escape);
            QVERIFY(dialog.isVisible());
            dialog.close(); // the close box
        }));
        if (QTest::currentTestFailed()) // a check inside the dialog failed
            return;
        QCOMPARE(edited, (QStringList{QStringLiteral("255.168.0.100"), kPresets[1], kPresets[2]}));
        QVERIFY(!window.Dialog().Runner().Running());
        QCOMPARE(window.Owner().List().Find(device)->statusId, 0); // nothing was sent
        // The next opening starts from the presets again.
        QVERIFY(RunDialog(window, [&](AddressDialog& dialog) {
            QVERIFY(dialog.Dynamic()->isChecked());
            QCOMPARE(Fields(dialog), kPresets);
            dialog.close();
        }));
    }

    void DhcpChangeIsFollowedUntilTheDevicesAreFoundAgain()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), kFleetSize, kSearchMs);
        const DeviceKey first = window.Row("192.168.0.31");
        const DeviceKey second = window.Row("192.168.0.32");
        window.Owner().SetTicked(first, true);
        window.Owner().SetTicked(second, true);
        QVERIFY(RunDialog(window, [&](AddressDialog& dialog) { dialog.ApplyButton()->click(); }));
        if (QTest::currentTestFailed())
            return;
        using namespace TaskStatus;
        const std::vector<int> followed{Processing, AddressChangeWaiting, AddressSuccess};
        QCOMPARE(window.history[first], followed);
        QCOMPARE(window.history[second], followed);
        // The watcher's searches merged the devices at the addresses DHCP gave them.
        QVERIFY(window.Row("192.168.0.201") != 0);
        QVERIFY(window.Row("192.168.0.202") != 0);
    }

    void ClosingTheWindowStopsTheWatcherThatSearchesOn()
    {
        // The task ends after 690 s of product time, the watcher's ten rounds after 1050 s, so
        // at the task's end it has 9 s left to search: a close that waited for it would take
        // that long, one that stops it takes a fraction even on a loaded machine.
        WindowInLab window(40);
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), kFleetSize, kSearchMs);
        // A device listed by an earlier search and switched off since: never found again.
        DeviceInfo gone;
        gone[DeviceInfo::Address] = "192.168.0.77";
        gone[DeviceInfo::Mac] = "00:1A:2B:00:05:77";
        gone[DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
        window.Owner().OnDeviceInfo(gone, 0);
        const DeviceKey device = window.Row("192.168.0.77");
        QVERIFY(device != 0);
        window.Owner().SetTicked(device, true);
        QVERIFY(RunDialog(window, [&](AddressDialog& dialog) { dialog.ApplyButton()->click(); }));
        QCOMPARE(window.Owner().List().Find(device)->statusId, static_cast<int>(TaskStatus::AddressFailed));

        QElapsedTimer closing;
        closing.start();
        window.frame.close();
        QVERIFY2(closing.elapsed() < 6000, "the watcher was not stopped when the window closed");
    }

    void StaticChangeOfTwoDevicesIsFollowedToSuccess()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), kFleetSize, kSearchMs);
        const DeviceKey first = window.Row("192.168.0.21");
        const DeviceKey second = window.Row("192.168.0.22");
        window.Owner().SetTicked(first, true);
        window.Owner().SetTicked(second, true);
        QVERIFY(RunDialog(window, [&](AddressDialog& dialog) {
            dialog.Static()->click(); // the presets: from 192.168.0.100, .101 is in use
            dialog.ApplyButton()->click();
        }));
        if (QTest::currentTestFailed())
            return;
        using namespace TaskStatus;
        const std::vector<int> followed{Processing, AddressChangeWaiting, AddressSuccess};
        QCOMPARE(window.history[first], followed);
        QCOMPARE(window.history[second], followed);
        const QString success = ToQString(LoadUiString(AddressSuccess));
        QTRY_COMPARE(window.StatusCell(first), success);
        QCOMPARE(window.StatusCell(second), success);
        QVERIFY(QApplication::activeModalWidget() == nullptr);

        // They answer where they were sent, in ticked order, the address in use skipped.
        HttpPortTable ports;
        UserCredentials credentials;
        const DeviceAccess access{ports, credentials};
        for (const char* moved : {"192.168.0.100", "192.168.0.102"})
            QVERIFY2(
                HttpGet(access, moved, "/cgi-bin/cmd/system?SYSTEM_INFO", kReplyBufferSize, 2000).result > 0,
                moved);
    }

private:
    std::unique_ptr<Lab> m_lab;
};

QTEST_MAIN(AddressDialogTest)
#include "AddressDialogTest.moc"
