// The item model over the device list: Qt's own model checker follows it through random
// streams of reports and user actions, and what a view reads (texts, colours, ticks, order)
// comes from the list's state.
#include "devices/gui/DeviceListModel.h"

#include "RandomSite.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

namespace quillon {
namespace {

// Each report has an address, a MAC, a serial and a fixed firmware string, and the tests merge it
// with flags 0.
DeviceInfo Report(const std::string& address, const std::string& mac, const std::string& serial)
{
    DeviceInfo info;
    info[DeviceInfo::Address] = address;
    info[DeviceInfo::Mac] = mac;
    info[DeviceInfo::Serial] = serial;
    info[DeviceInfo::Firmware] = "R2K-T7Q-K3-V2.1.4";
    return info;
}

} // namespace

// init runs before every test and sets English, so the status texts and headers compare against
// English strings even after viewsReadTheListsState switches the language to 1041.
class DeviceListModelTest : public QObject
{
    Q_OBJECT

private slots:
    void init() { SetLanguage(kLanguageEnglish); }

    // Each of the four seeds gets a fresh owner and model and 300 random steps, all watched by
    // QAbstractItemModelTester in QtTest mode, so any inconsistent row, layout or data signal
    // fails the test at once.
    void followsRandomStreamsUnderTheModelTester()
    {
        for (const unsigned seed : {11u, 12u, 13u, 14u}) {
            testing::RandomSite site(seed);
            DeviceListOwner owner;
            DeviceListModel model(owner);
            QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Seeds 12 and 14 pass true and seeds 11 and 13 pass false, so both kinds of search
            // are exercised.
            owner.BeginSearch(seed % 2 == 0);
            // Persistent indexes, as a view keeps for its selection, must follow their rows.
            std::vector<std::pair<QPersistentModelIndex, DeviceKey>> held;
            for (int step = 0; step < 300; ++step) {
                const int rows = model.rowCount();
                // An empty model gives an invalid index, and cases 0, 1 and 4 then do nothing.
                const QModelIndex anyRow = rows ? model.index(site.Pick(rows), 0) : QModelIndex();
                // Cases 0 to 4 are single picks, and all the rest fall to the default merge, so
                // reports outnumber the other actions and the list mostly grows.
                switch (site.Pick(12)) {
                case 0:
                    if (anyRow.isValid())
                        owner.SetStatus(DeviceListModel::KeyOf(anyRow), site.Pick(2) ? 508 : 513);
                    break;
                case 1:
                    if (anyRow.isValid())
                        model.setData(anyRow, site.Pick(2) ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                    break;
                case 2:
                    // The column is 1 plus a pick below columnCount - 1, so column 0 is never
                    // sorted. The std::max keeps the pick's range at least 1.
                    model.sort(1 + site.Pick(std::max(model.columnCount() - 1, 1)),
                               site.Pick(2) ? Qt::AscendingOrder : Qt::DescendingOrder);
                    break;
                case 3:
                    owner.RemoveManualDevices("0.0.0.0");
                    break;
                case 4:
                    if (anyRow.isValid())
                        held.emplace_back(QPersistentModelIndex(anyRow), DeviceListModel::KeyOf(anyRow));
                    break;
                default:
                    owner.MergeDeviceInfo(site.Report(), site.Flags());
                    break;
                }
                // Changes are flushed only on some steps, so the tester also sees several grouped
                // changes going out together.
                if (site.Pick(4) == 0)
                    QCoreApplication::processEvents(); // the grouped changes go out
                // A held index whose device is still listed must sit at the list's own position
                // for that key. One whose device was removed must have become invalid.
                for (const auto& [index, key] : held) {
                    if (owner.List().Find(key)) {
                        QCOMPARE(DeviceListModel::KeyOf(index), key);
                        QCOMPARE(index.row(), owner.List().PositionOf(key));
                    } else {
                        QVERIFY(!index.isValid());
                    }
                }
            }
            // Pending grouped changes go out before the new search, which must leave zero rows and
            // all 8 columns.
            QCoreApplication::processEvents();
            owner.BeginSearch(false);
            QCOMPARE(model.rowCount(), 0);
            QCOMPARE(model.columnCount(), 8);
        }
    }

    void viewsReadTheListsState()
    {
        DeviceListOwner owner;
        DeviceListModel model(owner);
        owner.BeginSearch(true);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        const DeviceKey b = owner.MergeDeviceInfo(Report("10.0.0.2", "BB", "S2"), 0);
        const DeviceKey a = owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "S1"), 0);
        // The second row is inserted where the list keeps it: before the first, by serial.
        QCOMPARE(inserted.count(), 2);
        // The second rowsInserted carries first row 0. "S1" sorts before "S2", so the later device
        // a went above b.
        QCOMPARE(inserted.at(1).at(1).toInt(), 0);
        QCOMPARE(model.index(0, 0).data(DeviceListModel::KeyRole).value<DeviceKey>(), a);
        QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("IP Address"));
        QCOMPARE(model.headerData(3, Qt::Horizontal).toString(), QString("Camera Name"));
        QCOMPARE(model.IndexOf(b, 2).data().toString(), QString("S2"));

        // Ticks go to the list; statuses are read in the current language and colour.
        QVERIFY(model.setData(model.IndexOf(b), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(owner.List().TickedDevices(), std::vector<DeviceKey>{b});
        // The status is the last column, 7 of the 8.
        const int status = model.columnCount() - 1;
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        owner.SetStatus(b, 513);
        owner.SetStatus(b, 508);
        // Two statuses within one turn of the event loop give one dataChanged, and the cell then
        // shows the later one, 508.
        QCOMPARE(changed.count(), 0); // grouped until the event loop turns
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.IndexOf(b, status).data().toString(), ToQString(LoadUiString(508)));
        // Status 508 reads in green, (67, 140, 18).
        QCOMPARE(model.IndexOf(b, status).data(Qt::ForegroundRole).value<QColor>(), QColor(67, 140, 18));
        SetLanguage(1041);
        // The same status reads again in language 1041 once the owner is told the language
        // changed.
        owner.LanguageChanged();
        QCOMPARE(model.IndexOf(b, status).data().toString(), ToQString(LoadUiString(508, 1041)));
        QVERIFY(model.IndexOf(b, status).data().toString() != QString("Success"));

        // A conflict greys the row but keeps the status in its colour.
        owner.CheckAddressConflict("10.0.0.1", "CC");
        QCOMPARE(model.IndexOf(a, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(178, 178, 178));
        QCOMPARE(model.IndexOf(a, status).data(Qt::ForegroundRole).value<QColor>(), QColor(187, 0, 0));
        QVERIFY(model.IndexOf(a).data(DeviceListModel::BlockedRole).toBool());

        // A sort by the user through the model: numeric by address, descending.
        QSignalSpy layout(&model, &QAbstractItemModel::layoutChanged);
        model.sort(1, Qt::DescendingOrder);
        QCOMPARE(layout.count(), 1);
        QCOMPARE(DeviceListModel::KeyOf(model.index(0, 0)), b);
    }

    void uploadProgressShowsBesideUploading()
    {
        DeviceListOwner owner;
        DeviceListModel model(owner);
        owner.BeginSearch(false);
        const DeviceKey key = owner.MergeDeviceInfo(Report("10.0.0.1", "AA", "S1"), 0);
        const int status = model.columnCount() - 1;
        owner.SetStatus(key, 520);
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
        // 450 of 1000 shows 45 %, and 459 of 1000 is 45.9 %, still shown as 45. The second call
        // therefore adds no change, and one dataChanged goes out.
        owner.ShowUploadProgress(key, 450, 1000);
        owner.ShowUploadProgress(key, 459, 1000); // the same whole percent: nothing new to show
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
        QCOMPARE(model.IndexOf(key, status).data().toString(), QString("Uploading 45 %"));
        // The text is read without turning the event loop: the model answers from the owner's
        // current state.
        owner.ShowUploadProgress(key, 1000, 1000);
        QCOMPARE(model.IndexOf(key, status).data().toString(), QString("Uploading 100 %"));
        // The next status replaces the progress.
        owner.SetStatus(key, 518);
        QCOMPARE(model.IndexOf(key, status).data().toString(), QString("Upgrading"));
        // Setting 520 again shows the plain status, so the earlier status change dropped the
        // progress.
        owner.SetStatus(key, 520);
        QCOMPARE(model.IndexOf(key, status).data().toString(), QString("Uploading"));
    }
};

} // namespace quillon

// A QCoreApplication main, without widgets, since only the model is tested.
QTEST_GUILESS_MAIN(quillon::DeviceListModelTest)
#include "DeviceListModelTest.moc"
