// The device settings dialog: its pages' layouts and the values they carry through Apply,
// and, against a simulated fleet in a private lab, Apply's warnings, a URL-only batch and
// the values a second opening shows.
#include "settings/gui/DeviceSettingsDialog.h"
#include "WindowInLab.h"
#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "controls/IpAddressEdit.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/DeviceListModel.h"
#include "settings/Session.h"
#include "settings/VideoAudioPage.h"
#include "settings/gui/DateTimePage.h"
#include "settings/gui/MotionPage.h"
#include "settings/gui/UrlPage.h"
#include "settings/gui/VideoAudioPage.h"
#include "support/Lab.h"
#include "tasks/TaskFrame.h"

#include <QLineEdit>
#include <QtTest>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>

using namespace quillon;
using namespace quillon::testing;

namespace {

// Every device starts with VIDEO_SATURATION at 50 (see Fleet), so sending this command changes a
// value on each device.
const char* const kUrlCommand = "VIDEO_SATURATION=80";

// The mixed fleet, with the key the URL page sets on every device.
nlohmann::json Fleet()
{
    // The path is built from the source directory at compile time. parse throws if the file is
    // missing or malformed.
    std::ifstream file(QUILLON_SOURCE_DIR "/tools/devsim/fleets/mixed.json");
    nlohmann::json fleet = nlohmann::json::parse(file);
    for (auto& device : fleet["devices"])
        device["cgi"] = {{"VIDEO_SATURATION", "50"}};
    return fleet;
}

// The targets each address answered after authentication, in order, from devsim's log.
std::vector<std::string> TargetsOf(const std::string& log, const std::string& address)
{
    static const std::regex line(R"(devsim: http devices\[\d+\] ([0-9.]+):\d+ GET (\S+) -> 200 )");
    std::vector<std::string> targets;
    std::istringstream lines(log);
    for (std::string text; std::getline(lines, text);) {
        std::smatch match;
        if (std::regex_search(text, match, line) && match[1] == address)
            targets.push_back(match[2]);
    }
    return targets;
}

// Device Settings from the window, its dialog in the hands of `act`; whether the dialog came.
template <typename Act> bool RunDialog(WindowInLab& window, Act act)
{
    return DriveTaskDialog<DeviceSettingsDialog>(window, TaskCommand::DeviceSettings, act);
}

// A dialog over blocks of its own, outside any window.
struct Blocks
{
    // Each dialog here works on blocks of its own. The video block starts from
    // DefaultVideoAudioSettings and the other three are default-constructed.
    DateTimeSettings dateTime;
    MotionSettings motion;
    VideoAudioSettings videoAudio = DefaultVideoAudioSettings();
    UrlCommandSettings urlCommand;
};

} // namespace

class DeviceSettingsDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // The language is set before the root check, so the dialog tests that need no lab also run in
    // English. Without root, m_lab stays null and each lab test skips itself.
    void initTestCase()
    {
        SetLanguage(kLanguageEnglish);
        if (!testing::RunningAsRoot())
            return; // the lab tests skip
        m_lab = std::make_unique<Lab>();
        m_lab->StartFleet(Fleet(), true);
        m_lab->EnterHost();
    }
    void cleanupTestCase() { m_lab.reset(); }

    // Motion is enabled in the blocks, but the dialog opens on the date and time page, whose block
    // is not. So it is 170 high with Apply at y 140, and 567 high with Apply at y 533 once an
    // enabled page shows.
    void HeightFollowsTheChosenPagesEnableBox()
    {
        Blocks blocks;
        blocks.motion.enabled = true;
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        // Opens on "Date / Time", not enabled: only its enable box and Apply.
        QCOMPARE(dialog.CurrentTab(), int(DeviceSettingsDialog::DateTimeTab));
        QCOMPARE(dialog.height(), 170);
        QCOMPARE(dialog.ApplyButton()->geometry(), QRect(261, 140, 109, 26));
        dialog.TabButton(DeviceSettingsDialog::MotionTab)->click();
        QCOMPARE(dialog.height(), 567);
        QCOMPARE(dialog.ApplyButton()->geometry(), QRect(261, 533, 109, 26));
        QVERIFY(dialog.Motion()->isVisibleTo(&dialog) && !dialog.DateTime()->isVisibleTo(&dialog));
        // Motion was enabled, so this click unticks it, and the dialog shrinks back to 170.
        dialog.Motion()->EnableBox()->click(); // unticked: short again
        QCOMPARE(dialog.height(), 170);
        dialog.TabButton(DeviceSettingsDialog::UrlTab)->click();
        dialog.Url()->EnableBox()->click();
        QCOMPARE(dialog.height(), 567);
        QCOMPARE(dialog.width(), 631);
        // Every page's controls lie inside the page.
        for (int tab = 0; tab < 4; ++tab) {
            dialog.TabButton(tab)->click();
            if (!dialog.Page(tab)->PageEnabled())
                dialog.Page(tab)->EnableBox()->click();
            const QRect page = dialog.Page(tab)->rect();
            for (QWidget* child : dialog.Page(tab)->findChildren<QWidget*>()) {
                if (!child->isVisibleTo(dialog.Page(tab)) || child->parentWidget() == dialog.Page(tab))
                    continue;
                // The child's origin is mapped into page coordinates, so nested widgets are
                // checked where they really appear.
                const QRect place(child->mapTo(dialog.Page(tab), QPoint(0, 0)), child->size());
                QVERIFY2(page.contains(place), qPrintable(QStringLiteral("tab %1: %2 at %3,%4 %5x%6")
                                                              .arg(tab)
                                                              .arg(child->accessibleName())
                                                              .arg(place.x())
                                                              .arg(place.y())
                                                              .arg(place.width())
                                                              .arg(place.height())));
            }
        }
    }

    void TraditionalChineseIsThirtyPixelsWider()
    {
        // Language 1028 is active only while the dialog is built. The width stays 661 after
        // English returns, so it is fixed at construction.
        SetLanguage(1028);
        Blocks blocks;
        DeviceSettingsDialog chinese(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        SetLanguage(kLanguageEnglish);
        QCOMPARE(chinese.width(), 631 + 30);
        QCOMPARE(chinese.windowTitle(), QString::fromStdString(LoadUiString(318, 1028)));
    }

    void DateTimeRowsFollowTheModeAndTheMonth()
    {
        Blocks blocks;
        blocks.dateTime.enabled = true;
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        DateTimePage& page = *dialog.DateTime();
        // By default the server mode shows the server address and hides the year, and the manual
        // radio sits below the address. In manual mode it moves above the year row.
        QVERIFY(page.ServerAddress()->isVisibleTo(&page) && !page.Year()->isVisibleTo(&page));
        QVERIFY(page.ManualRadio()->y() > page.ServerAddress()->y());
        page.ManualRadio()->click();
        QVERIFY(page.ManualRadio()->isChecked() && !page.ServerRadio()->isChecked());
        QVERIFY(!page.ServerAddress()->isVisibleTo(&page) && page.Year()->isVisibleTo(&page));
        QVERIFY(page.ManualRadio()->y() < page.Year()->y());
        QVERIFY(page.TimeZone()->isVisibleTo(&page));
        // February lists 29 days in 2016 and 28 in 2015; a change selects the first day.
        page.Month()->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, so each selection is followed by the signal a
        // user's choice would send, and that runs the page's handler.
        emit page.Month()->activated(1);
        // Year index 5 selects 2016, since the list's index is counted from 2011.
        page.Year()->setCurrentIndex(2016 - 2011);
        emit page.Year()->activated(2016 - 2011);
        QCOMPARE(page.Day()->count(), 29);
        page.Year()->setCurrentIndex(2015 - 2011);
        emit page.Year()->activated(2015 - 2011);
        QCOMPARE(page.Day()->count(), 28);
        QCOMPARE(page.Day()->currentIndex(), 0);
    }

    void SingleModeDisablesStreamTwoAndDualRestrictsTheEncoders()
    {
        Blocks blocks;
        blocks.videoAudio.enabled = true;
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        VideoAudioPage& page = *dialog.VideoAudio();
        // The page opens in single mode: every combo of stream 2 is disabled, and stream 1 offers
        // three encoders.
        for (SkinComboBox* combo : page.Stream(1).All())
            QVERIFY(!combo->isEnabled());
        QCOMPARE(page.Stream(0).encoder->count(), 3);
        page.DualRadio()->click();
        QVERIFY(page.Stream(1).encoder->isEnabled());
        QStringList offered;
        for (int i = 0; i < page.Stream(1).encoder->count(); ++i)
            offered << page.Stream(1).encoder->itemText(i);
        // In dual mode stream 2 offers only H264 and MJPEG, while stream 1 keeps its three.
        QCOMPARE(offered, (QStringList{QStringLiteral("H264"), QStringLiteral("MJPEG")}));
        // MJPEG: only the quality row stays editable.
        const int mjpeg = page.Stream(1).encoder->findText(QStringLiteral("MJPEG"));
        page.Stream(1).encoder->setCurrentIndex(mjpeg);
        emit page.Stream(1).encoder->activated(mjpeg);
        QVERIFY(page.Stream(1).quality->isEnabled());
        QVERIFY(!page.Stream(1).bitrateMode->isEnabled() && !page.Stream(1).gop->isEnabled());
        QCOMPARE(page.Stream(0).encoder->count(), 3);
        page.SingleRadio()->click();
        for (SkinComboBox* combo : page.Stream(1).All())
            QVERIFY(!combo->isEnabled());
    }

    // Apply stores what the pages show; opened on stored blocks and applied untouched, every
    // page gives its block back (the video page in the words it stores).
    void PagesGiveBackTheirBlocks()
    {
        Blocks stored;
        // These are positional values. The round trip compares whole blocks with ==, so any field
        // a page drops, clamps or recomputes fails the test.
        stored.dateTime = {true, false, true, "10.1.2.3", 21600, 2020, 2, 29, 13, 14, 15,
                           24,   1,     4,    30,         5,     23,   0, 11, 4,  3,  1};
        stored.motion.enabled = false;
        stored.motion.regionEnabled = {true, false, true};
        stored.motion.pirEnabled = true;
        stored.motion.sensitivity = {10, 20, 30};
        stored.motion.timer = {0, 150, 300};
        stored.motion.threshold = {1, 2, 100};
        // Window 0 uses coordinates, window 1 the full image, and window 2 keeps the current
        // window, so each window type is stored once.
        stored.motion.windowType = {kWindowCoordinate, kWindowFullImage, kWindowKeepCurrent};
        stored.motion.window = {MotionRect{0, 0, 100, 100}, MotionRect{}, MotionRect{5, 6, 700, 400}};
        stored.motion.pirSensitivity = 55;
        stored.motion.pirTimer = 9;
        stored.videoAudio.dualStream = true;
        stored.videoAudio.audioEnabled = true;
        stored.videoAudio.audioOutVolume = 12;
        stored.videoAudio.audioInSensitivity = "LOW";
        stored.videoAudio.stream1 = {"MPEG4", "3M", "1.5M", 3, 2, 0, 30};
        stored.videoAudio.stream2 = {"MJPEG", "UNLIMITED", "750K", 8, 4, 40, 60};
        stored.urlCommand = {true, 1, "CHANNEL=2&VIDEO_FPS_NUM=15"};
        // The dialog writes into blocks, while stored stays untouched as the reference.
        Blocks blocks = stored;
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        dialog.ApplyButton()->click();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(blocks.dateTime == stored.dateTime);
        QVERIFY(blocks.motion == stored.motion);
        // The video block is compared with the stored block converted into the page's own words,
        // not with the stored block itself. Stream 1's quality 0 is the constant-bit-rate case,
        // and stream 2 keeps 40.
        QVERIFY(blocks.videoAudio == CollectedAsPage(stored.videoAudio));
        QCOMPARE(blocks.videoAudio.stream1.quality, 0); // constant bit rate
        QCOMPARE(blocks.videoAudio.stream2.quality, 40);
        QVERIFY(blocks.urlCommand == stored.urlCommand);
    }

    void FullImageSizeEmptiesTheWindowsEdits()
    {
        Blocks blocks;
        blocks.motion.enabled = true;
        blocks.motion.windowType[0] = kWindowCoordinate;
        blocks.motion.window[0] = {1, 2, 300, 400};
        DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand);
        const MotionPage::WindowRow& row = dialog.Motion()->Window(0);
        QCOMPARE(row.edges[2]->text(), QStringLiteral("300"));
        // Choosing the full image unticks the coordinate choice and empties all four edges. The
        // master box then turns on every window. After Apply, window 0 is stored as an empty rect
        // of type full image, and region 1, stored false, reads true.
        row.fullImage->click();
        QVERIFY(row.fullImage->isChecked() && !row.coordinate->isChecked());
        for (QLineEdit* edge : row.edges)
            QVERIFY(edge->text().isEmpty());
        dialog.Motion()->MasterBox()->click();
        for (int i = 0; i < kMotionWindowCount; ++i)
            QVERIFY(dialog.Motion()->Window(i).on->isChecked());
        dialog.ApplyButton()->click();
        QCOMPARE(blocks.motion.window[0], MotionRect{});
        QCOMPARE(blocks.motion.windowType[0], int(kWindowFullImage));
        QCOMPARE(blocks.motion.regionEnabled, (std::array<bool, 3>{true, true, true}));
    }

    void ApplyWarnsInOrderEscapeStaysAndTheCloseBoxCancels()
    {
        if (!m_lab)
            QSKIP("the lab needs root");
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        // The row is found by both address and MAC.
        const DeviceKey camera = window.session.Owner().FindRow("192.168.0.20", "00:1A:2B:00:00:20");
        QVERIFY(camera);
        window.session.Owner().SetTicked(camera, true);
        // The motion block and the count of requests already answered at the camera are saved
        // first. The checks after the dialog then show that Apply stored and sent nothing.
        const MotionSettings motionBefore = window.session.Settings().motion;
        const std::size_t sentBefore = TargetsOf(m_lab->FleetLog(), "192.168.0.20").size();

        BoxAnswerer answerer;
        bool stayedAfterEscape = false;
        bool motionKeptAfter557 = false;
        QVERIFY(RunDialog(window, [&](DeviceSettingsDialog& dialog) {
            // Escape must leave the dialog open and modal. The result is recorded here and checked
            // once the dialog has returned.
            QTest::keyClick(&dialog, Qt::Key_Escape);
            stayedAfterEscape = dialog.isVisible() && QApplication::activeModalWidget() == &dialog;
            dialog.TabButton(DeviceSettingsDialog::MotionTab)->click();
            // A typed window too small, in a window that is off and a page that is not enabled.
            const MotionPage::WindowRow& row = dialog.Motion()->Window(0);
            // A 10 by 10 window at 0,0 raises warning 557, and the session's motion block must
            // stay unchanged. Once it is 100 by 100, Apply passes that check but finds no enabled
            // page and warns 561.
            row.coordinate->click();
            for (const auto& [edge, value] :
                 {std::pair{0, "0"}, std::pair{1, "0"}, std::pair{2, "10"}, std::pair{3, "10"}})
                row.edges[static_cast<std::size_t>(edge)]->setText(QString::fromLatin1(value));
            dialog.ApplyButton()->click(); // 557
            motionKeptAfter557 = window.session.Settings().motion == motionBefore;
            row.edges[2]->setText(QStringLiteral("100"));
            row.edges[3]->setText(QStringLiteral("100"));
            dialog.ApplyButton()->click(); // 561: no page enabled
            if (dialog.isVisible())
                dialog.close();
        })); // returns when the task has ended
        QVERIFY(stayedAfterEscape);
        QVERIFY(motionKeptAfter557);
        // Exactly two boxes appear, in this order: no other warning came before or between them.
        QCOMPARE(answerer.texts, (QStringList{QStringLiteral("Invalid position and size settings"),
                                              QStringLiteral("No device setup action is taken")}));
        // The camera's status stays 0, its log shows no new answered request, and no modal widget
        // is left.
        QCOMPARE(window.List().Find(camera)->statusId, 0);
        QCOMPARE(TargetsOf(m_lab->FleetLog(), "192.168.0.20").size(), sentBefore);
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    void UrlPageAloneReachesEveryTickedDeviceAndIsShownAgain()
    {
        if (!m_lab)
            QSKIP("the lab needs root");
        WindowInLab window;
        QTRY_COMPARE_WITH_TIMEOUT(window.Model().rowCount(), 6, kSearchMs);
        DeviceListOwner& owner = window.session.Owner();
        const std::vector<std::pair<std::string, DeviceKey>> ticked{
            {"192.168.0.21", owner.FindRow("192.168.0.21", "00:1A:2B:00:00:21")},
            {"10.20.30.40", owner.FindRow("10.20.30.40", "00:1A:2B:00:00:22")}};
        std::map<std::string, std::size_t> sentBefore;
        for (const auto& [address, key] : ticked) {
            QVERIFY(key);
            owner.SetTicked(key, true);
            // The answered requests counted so far at each address are the baseline for the one
            // new request expected.
            sentBefore[address] = TargetsOf(m_lab->FleetLog(), address).size();
        }

        BoxAnswerer answerer;
        QVERIFY(RunDialog(window, [&](DeviceSettingsDialog& dialog) {
            dialog.TabButton(DeviceSettingsDialog::UrlTab)->click();
            dialog.Url()->EnableBox()->click();
            // With choice 1 the command goes to /cgi-bin/cmd/encoder, as the check of the last
            // target below expects.
            dialog.Url()->Cgi()->setCurrentIndex(1);
            dialog.Url()->Commands()->setText(QString::fromLatin1(kUrlCommand));
            dialog.ApplyButton()->click();
        })); // returns when the workers have ended
        QVERIFY(answerer.texts.isEmpty());
        QVERIFY(QApplication::activeModalWidget() == nullptr);
        for (const auto& [address, key] : ticked) {
            // Status 512 must be set once the workers end, while the cell's text may follow later,
            // hence QTRY_COMPARE.
            QCOMPARE(window.List().Find(key)->statusId, 512);
            QTRY_COMPARE(window.StatusCell(key),
                         QStringLiteral("Success in changing all settings to the device"));
            // Only the URL page was sent.
            const std::vector<std::string> sent = TargetsOf(m_lab->FleetLog(), address);
            // Exactly one new answered request per device, carrying the command: no other page was
            // sent.
            QCOMPARE(sent.size(), sentBefore[address] + 1);
            QCOMPARE(sent.back(), std::string("/cgi-bin/cmd/encoder?") + kUrlCommand);
        }

        // Opened again: the URL page as it was applied; closing it sends nothing.
        bool shownAgain = false;
        QVERIFY(RunDialog(window, [&](DeviceSettingsDialog& dialog) {
            dialog.TabButton(DeviceSettingsDialog::UrlTab)->click();
            // The second opening must show the URL page enabled, choice 1, the same command and
            // the enabled height. The counts checked after it stay at one more than before, so
            // closing sent nothing.
            shownAgain = dialog.Url()->PageEnabled() && dialog.Url()->Cgi()->currentIndex() == 1 &&
                         dialog.Url()->Commands()->text() == QString::fromLatin1(kUrlCommand) &&
                         dialog.height() == DeviceSettingsDialog::kEnabledHeight;
            dialog.close();
        }));
        QVERIFY(shownAgain);
        for (const auto& [address, key] : ticked)
            QCOMPARE(TargetsOf(m_lab->FleetLog(), address).size(), sentBefore[address] + 1);
    }

private:
    // Null when not running as root, and every lab test checks it before using it.
    std::unique_ptr<Lab> m_lab;
};

QTEST_MAIN(DeviceSettingsDialogTest)
#include "DeviceSettingsDialogTest.moc"
