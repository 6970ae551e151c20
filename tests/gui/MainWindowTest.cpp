// The window against a simulated fleet in a private lab: what a user sees and does.
#include "WindowInLab.h"
#include "app/StringCatalogue.h"
#include "app/gui/LanguageDialog.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "app/gui/SingleInstance.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceListModel.h"
#include "devices/gui/DeviceTreeView.h"
#include "devices/gui/GridHeader.h"
#include "devices/gui/RowGeometry.h"
#include "devices/gui/WebPageLauncher.h"
#include "settings/Session.h"
#include "support/Lab.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/TaskRunner.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/stat.h>

using namespace quillon;
using namespace quillon::testing;

namespace {

nlohmann::json MixedFleet()
{
    // Read from the source tree at run time. A missing file makes the parse throw.
    std::ifstream file(QUILLON_SOURCE_DIR "/tools/devsim/fleets/mixed.json");
    return nlohmann::json::parse(file);
}

// Records what the desktop's browser would be given; for a page, what the page holds then.
class BrowserStandIn : public QObject
{
    Q_OBJECT
public slots:
    // Records the URL given. For a local page it also reads the content, permission bits and
    // folder mode at call time, because the launcher deletes the page after its lifetime.
    void Open(const QUrl& opened)
    {
        url = opened;
        if (!opened.isLocalFile())
            return;
        QFile file(opened.toLocalFile());
        permissions =
            file.permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup |
                                  QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther);
        if (file.open(QIODevice::ReadOnly))
            page = QString::fromUtf8(file.readAll());
        // Keeps only the folder's permission bits, so the test can compare with 0700. If stat
        // fails, folderMode stays -1.
        struct stat folder = {};
        if (stat(QFileInfo(file).absolutePath().toLocal8Bit().constData(), &folder) == 0)
            folderMode = static_cast<int>(folder.st_mode & 07777);
    }

public:
    QUrl url;
    QString page;
    QFile::Permissions permissions;
    int folderMode = -1;
};

// Reads the display text of a cell. A channel row is reached by passing its device's index as
// parent.
QString ShownCell(const QAbstractItemModel& model, int row, int column, const QModelIndex& parent = {})
{
    return model.index(row, column, parent).data().toString();
}

} // namespace

class MainWindowTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // A skip in initTestCase skips every test in the class, so the later tests may use m_lab
        // without checking it.
        if (!testing::RunningAsRoot())
            QSKIP("the lab needs root");
        m_lab = std::make_unique<Lab>();
        m_lab->StartFleet(MixedFleet());
        m_lab->EnterHost();
    }
    void cleanupTestCase() { m_lab.reset(); }

    void SearchFillsTheGridWithDevicesAndChannels()
    {
        WindowInLab window;
        // Six top-level devices in the mixed fleet. The wait allows for the search to finish.
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        QCOMPARE(window.session.Owner().DeviceCount(), 6);
        const QModelIndex encoder =
            window.Model().IndexOf(window.session.Owner().FindRow("192.168.0.30", "00:1A:2B:00:00:30"));
        QVERIFY(encoder.isValid());
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(encoder), 4, kSearchMs);
        // A channel row's address cell puts its channel number in front of the device's address.
        QCOMPARE(ShownCell(window.Model(), 0, 1, encoder), QStringLiteral("1 - 192.168.0.30"));
        // Basic Search: channel rows stay folded.
        QVERIFY(!window.Dialog().Grid()->Tree()->itemsExpandable());
        QCOMPARE(window.Model().columnCount(), 8);
    }

    void AdvancedSearchShowsTheCameraNameColumn()
    {
        WindowInLab window;
        window.Dialog().SearchMode()->setCurrentIndex(1);
        // setCurrentIndex alone does not emit activated, and activated is what switches the search
        // mode, so it is emitted by hand.
        emit window.Dialog().SearchMode()->activated(1);
        QCOMPARE(window.Model().columnCount(), 9);
        QCOMPARE(window.Model().headerData(3, Qt::Horizontal).toString(), QStringLiteral("Camera Name"));
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        QVERIFY(window.Dialog().Grid()->Tree()->itemsExpandable());
        // The Camera Name header does not sort.
        const std::vector<DeviceKey> before = window.List().TopLevelRows();
        // Top-level order is compared before and after a click on column 3.
        emit window.Dialog().Grid()->Header()->sectionClicked(3);
        QCOMPARE(window.List().TopLevelRows(), before);
    }

    void SortingByAddressIsNumericAndTickAllSkipsChannels()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        GridHeader& header = *window.Dialog().Grid()->Header();
        // Column 1 is the address column. The first click sorts it ascending and the second
        // descending.
        emit header.sectionClicked(1);
        QStringList addresses;
        for (int row = 0; row < window.Model().rowCount(); ++row)
            addresses << ShownCell(window.Model(), row, 1);
        QCOMPARE(addresses.first(), QStringLiteral("10.20.30.40"));
        QCOMPARE(addresses.last(), QStringLiteral("192.168.0.41"));
        emit header.sectionClicked(1); // again: descending
        QCOMPARE(ShownCell(window.Model(), 0, 1), QStringLiteral("192.168.0.41"));

        // The point the test expects to fall on the header's tick-all box.
        QTest::mouseClick(header.viewport(), Qt::LeftButton, {}, QPoint(32, 14));
        QVERIFY(header.TickAllChecked());
        // Every top-level row is ticked; no channel row is.
        for (const DeviceKey key : window.List().TopLevelRows()) {
            const DeviceRecord* device = window.List().Find(key);
            QVERIFY(device->ticked);
            for (const DeviceKey channel : device->children)
                QVERIFY(!window.List().Find(channel)->ticked);
        }
    }

    void ClicksAndKeysTickByTheListsRules()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        DeviceTreeView& tree = *window.Dialog().Grid()->Tree();
        const QModelIndex first = window.Model().index(0, 0);
        const QRect row = tree.visualRect(first);
        // Clicks the centre of the checkbox rect that row_geometry computes for the first row.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, row_geometry::CheckBox(row).center());
        QVERIFY(window.List().Find(DeviceListModel::KeyOf(first))->ticked);
        // Ctrl toggles the row the caret moves to; Shift toggles the range from the previous row.
        tree.setCurrentIndex(first);
        QTest::keyClick(&tree, Qt::Key_Down, Qt::ControlModifier);
        QVERIFY(window.List().Find(DeviceListModel::KeyOf(window.Model().index(1, 0)))->ticked);
        // Each Shift move toggles the previous row and the new one: rows 1 and 2, then 2 and 3.
        QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(&tree, Qt::Key_Down, Qt::ShiftModifier);
        // Trace: the click ticks row 0, Ctrl+Down ticks row 1, the first Shift+Down clears 1 and
        // ticks 2, and the second clears 2 and ticks 3.
        std::vector<bool> ticked;
        for (int row = 0; row < 5; ++row)
            ticked.push_back(
                window.List().Find(DeviceListModel::KeyOf(window.Model().index(row, 0)))->ticked);
        QCOMPARE(ticked, (std::vector<bool>{true, false, false, true, false}));
        // A double click on the caret row toggles it.
        const QRect caret = tree.visualRect(window.Model().index(3, 2));
        QTest::mouseDClick(tree.viewport(), Qt::LeftButton, {}, caret.center());
        QVERIFY(!window.List().Find(DeviceListModel::KeyOf(window.Model().index(3, 0)))->ticked);
    }

    void AccountTakesAtMost31BytesAndFeedsTheCredentials()
    {
        WindowInLab window;
        QLineEdit& account = *window.Dialog().Account();
        account.clear();
        // 40 ASCII characters are cut at 31.
        QTest::keyClicks(&account, QString(40, QLatin1Char('a')));
        QCOMPARE(account.text().size(), 31);
        account.clear();
        for (int i = 0; i < 20; ++i) { // "é", two bytes each in UTF-8, typed as a keyboard would
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(QChar(0x00E9)));
            QApplication::sendEvent(&account, &press);
        }
        // Two bytes each: 15 make 30 bytes, and a 16th would make 32, over the 31-byte limit.
        QCOMPARE(account.text(), QString(15, QChar(0x00E9)));
        QCOMPARE(window.session.Credentials().Get().first, account.text().toStdString());
        // One typed digit is appended to the password the field already held, and the credentials
        // reflect it at once.
        QTest::keyClicks(window.Dialog().Password(), QStringLiteral("9"));
        QCOMPARE(window.session.Credentials().Get().second, std::string("7391549"));
    }

    void ResetWithNothingTickedWarnsWithoutAQuestion()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        BoxAnswerer answerer;
        window.Dialog().TaskButton(TaskCommand::Reset)->click();
        // A single warning and no confirmation question.
        QCOMPARE(answerer.texts, QStringList{QStringLiteral("Please select Device")});
    }

    void FullListIsToldOnceInAWarning()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        BoxAnswerer answerer;
        DeviceListOwner& owner = window.session.Owner();
        // Two more devices than the list can hold, so the cap is passed.
        const int cap = static_cast<int>(DeviceListOwner::kMaxDeviceRows);
        for (int n = 0; n < cap + 2; ++n) {
            DeviceInfo info;
            info[DeviceInfo::Address] = "172.16." + std::to_string(n >> 8) + "." + std::to_string(n & 0xFF);
            info[DeviceInfo::Mac] = "02:00:00:00:" + std::to_string(n);
            info[DeviceInfo::Firmware] = "R2K-K3";
            owner.MergeDeviceInfo(info, 0);
        }
        QTRY_COMPARE_WITH_TIMEOUT(answerer.texts.size(), 1, 5000);
        QCOMPARE(answerer.texts.front(), ToQString(DeviceListOwner::ListFullMessage()));
        // Rows stop at the cap, and the warning is raised once.
        QCOMPARE(window.Model().rowCount(), cap);
        // A pause for any late second warning to show up.
        QTest::qWait(200);
        QCOMPARE(answerer.texts.size(), 1);
    }

    void SaveAndRebootShowsEachStatusAndClosesTheWaitBox()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        DeviceListOwner& owner = window.session.Owner();
        const DeviceKey first = owner.FindRow("192.168.0.21", "00:1A:2B:00:00:21");
        const DeviceKey second = owner.FindRow("10.20.30.40", "00:1A:2B:00:00:22");
        QVERIFY(first && second);
        owner.SetTicked(first, true);
        owner.SetTicked(second, true);
        BoxAnswerer answerer;
        window.Dialog().TaskButton(TaskCommand::SaveReboot)->click(); // returns when the task has ended
        // The one box is the question asked before saving; the wait box is not counted here.
        QCOMPARE(answerer.texts.size(), 1);
        QVERIFY(answerer.texts.first().startsWith(QStringLiteral("The device will reboot after save")));
        QCOMPARE(window.List().Find(first)->statusId, 510);
        QCOMPARE(window.List().Find(second)->statusId, 510);
        QVERIFY(!window.Dialog().Runner().Running());
        // No modal widget is left, so the wait box has closed.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        QTRY_COMPARE(window.StatusCell(first), QStringLiteral("Success in save & reboot device"));
    }

    void RussianSplitsTheBarAndSearchesAgain()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        window.Dialog().SearchMode()->setCurrentIndex(1);
        emit window.Dialog().SearchMode()->activated(1);
        QCOMPARE(window.Model().columnCount(), 9);
        LanguageDialog& languages = *window.frame.Languages();
        languages.ShowForCurrentLanguage();
        // Picks language 1049 in the combo and confirms with the dialog's button.
        languages.Languages()->setCurrentIndex(languages.Languages()->findData(1049));
        languages.findChild<SkinButton*>()->click();
        QCOMPARE(CurrentLanguage(), 1049);
        QCOMPARE(window.Dialog().FirstBarLength(), 5);
        // The language change resets the search to basic and searches again, back to 8 columns and
        // six rows.
        QCOMPARE(window.Dialog().SearchMode()->currentIndex(), 0);
        QCOMPARE(window.Model().columnCount(), 8); // a Basic Search again
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        // Left in English for the tests that follow.
        SetLanguage(kLanguageEnglish);
    }

    void UrlAndFormLoginsReachTheBrowser()
    {
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        // A stand-in browser: Qt hands it what it would hand the desktop's browser.
        BrowserStandIn browser;
        QDesktopServices::setUrlHandler(QStringLiteral("http"), &browser, "Open");
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &browser, "Open");
        // The 300 ms lifetime keeps the wait for the page's removal short.
        auto launcher = std::make_unique<WebPageLauncher>(window.session.Owner(), window.session.Ports(),
                                                          window.session.Credentials(), std::chrono::milliseconds(300));
        // A recorder: the credentials in the URL.
        QVERIFY(window.session.Owner().UrlLogins().count("192.168.0.40"));
        QVERIFY(launcher->Open(QStringLiteral("192.168.0.40")));
        // The quotes reach the browser percent-encoded, as a URL must carry them.
        QCOMPARE(
            browser.url.toEncoded(),
            QByteArray(
                "http://192.168.0.40:80/index.html#name=%22admin%22&authenticate=%22YWRtaW46NzM5MTU0%22"));

        // A camera: a private page with the form, gone after its lifetime.
        QVERIFY(launcher->Open(QStringLiteral("192.168.0.21")));
        // Kept before the page is deleted.
        const QString page = browser.url.toLocalFile();
        const QString html = browser.page;
        QVERIFY(html.contains(
            QStringLiteral("action=\"http://192.168.0.21:80/cgi-bin/videoconfiguration.cgi\"")));
        QVERIFY(html.contains(QStringLiteral("enctype=\"multipart/form-data\"")));
        QVERIFY(html.contains(QStringLiteral("name=\"LOGIN_ACCOUNT\" value=\"admin\"")));
        QVERIFY(html.contains(QStringLiteral("name=\"LOGIN_PASSWORD\" value=\"739154\"")));
        // Owner read and write only, and the folder is 0700.
        QCOMPARE(browser.permissions, QFile::ReadOwner | QFile::WriteOwner);
        // Its folder is the user's alone: no one else may even list the page's name.
        QCOMPARE(browser.folderMode, 0700);
        QTRY_VERIFY_WITH_TIMEOUT(!QFile::exists(page), 3000);
        // A page still in its lifetime goes with its folder when the launcher ends.
        QVERIFY(launcher->Open(QStringLiteral("192.168.0.21")));
        const QString secondPage = browser.url.toLocalFile();
        QVERIFY(QFile::exists(secondPage));
        // Destroying the launcher removes a page still in its lifetime, together with its folder.
        launcher.reset();
        QVERIFY(!QFile::exists(secondPage));
        QVERIFY(!QFileInfo::exists(QFileInfo(secondPage).absolutePath()));
        QDesktopServices::unsetUrlHandler(QStringLiteral("http"));
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    }

    void SecondStartRestoresTheFirst()
    {
        QTemporaryDir runtime;
        // An empty runtime folder, inherited by the started process, so the first instance and the
        // second meet there and nowhere else.
        qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
        SingleInstance first;
        QVERIFY(first.Listen());
        QSignalSpy restored(&first, &SingleInstance::RestoreRequested);
        QProcess second;
        second.start(QStringLiteral(QUILLON_APP), {});
        QVERIFY(second.waitForStarted());
        // The second start asks the first to restore itself once, then exits normally with 0.
        QTRY_COMPARE_WITH_TIMEOUT(restored.size(), 1, 10000);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, 10000);
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
    }

    void SigtermClosesLikeTheCloseBoxAndWritesTheSettings()
    {
        // A copy of the application in the lab's folder keeps its settings file there.
        const std::string app = m_lab->Folder() + "quillon";
        // The copy runs from the lab's folder, so its settings file is written there.
        std::filesystem::copy_file(QUILLON_APP, app, std::filesystem::copy_options::overwrite_existing);
        QTemporaryDir runtime;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        QProcess quillon;
        quillon.setProcessEnvironment(environment);
        quillon.start(QString::fromStdString(app), {});
        QVERIFY(quillon.waitForStarted());
        // Running once its first search has listed a device in the search's list on disk.
        const auto searchListed = [&] {
            for (const auto& entry : std::filesystem::directory_iterator(m_lab->Folder())) {
                if (entry.path().extension() == ".csv" && entry.file_size() > 0)
                    return true;
            }
            return false;
        };
        // The application counts as running once a non-empty .csv appears in the lab folder.
        QTRY_VERIFY_WITH_TIMEOUT(searchListed(), 15000);
        // No settings file yet, so any file found later was written by the shutdown.
        QVERIFY(!std::filesystem::exists(m_lab->SettingsFile()));
        ::kill(static_cast<pid_t>(quillon.processId()), SIGTERM);
        // SIGTERM must end the process like the close box: a normal exit with code 0 and the
        // settings written.
        QVERIFY(quillon.waitForFinished(30000));
        QCOMPARE(quillon.exitStatus(), QProcess::NormalExit);
        QCOMPARE(quillon.exitCode(), 0);
        std::ifstream settings(m_lab->SettingsFile());
        const std::string text((std::istreambuf_iterator<char>(settings)), std::istreambuf_iterator<char>());
        QVERIFY(text.find("[LANGUAGE]") != std::string::npos);
        QVERIFY(text.find("[FW_DATA]") != std::string::npos);
    }

private:
    std::unique_ptr<Lab> m_lab;
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
