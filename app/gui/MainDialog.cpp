/*
 * Builds the main window: a top band with the About picture, eight task buttons in one or two
 * bars, the account and password fields, the adapter and search-mode choices and the device count,
 * with the device grid below. User actions go to the session (searches, credentials, manual
 * removals) or to the TaskRunner and the task functions. The window also subscribes to the device
 * list owner for count changes and a full list. The constructor leaves the search-mode entries and
 * the account row's labels to Relocalise, which redoes every text and the layout for the current
 * language.
 */
#include "app/gui/MainDialog.h"

#include "address/gui/AddressTask.h"
#include "app/StringCatalogue.h"
#include "controls/MessageBox.h"
#include "controls/PictureButton.h"
#include "controls/QtText.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "controls/SkinPictures.h"
#include "devices/NetworkAdapters.h"
#include "devices/gui/DeviceGrid.h"
#include "devices/gui/GridHeader.h"
#include "devices/gui/WebPageLauncher.h"
#include "firmware/UpgradeThreads.h"
#include "firmware/gui/FirmwareTasks.h"
#include "settings/Session.h"
#include "settings/gui/DeviceSettingsTask.h"
#include "tasks/TaskFrame.h"
#include "tasks/gui/AddRemovePanel.h"
#include "tasks/gui/TaskRunner.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QValidator>

namespace quillon {
namespace {

constexpr int kRefreshId = 1003;
// The button order in the bars: index 0 (Refresh) to index 7. m_taskButtons and the bar split use
// these indexes.
constexpr std::array<int, 8> kTaskButtonIds{kRefreshId,
                                            TaskCommand::ChangeAddress,
                                            TaskCommand::DeviceSettings,
                                            TaskCommand::FirmwareUpgrade,
                                            TaskCommand::ConfigBackup,
                                            TaskCommand::ConfigRestore,
                                            TaskCommand::Reset,
                                            TaskCommand::SaveReboot};
constexpr int kAdapterLabel = 565;
constexpr int kAccountLabel = 566;
constexpr int kPasswordLabel = 567;
constexpr int kTotalLabel = 569;
constexpr int kBasicSearch = 613;
constexpr int kAdvancedSearch = 614;
constexpr int kTaskBarLayout = 634;
constexpr int kUnlimitedText = 1208;
constexpr int kAboutTitle = 324;

// The height of the gradient painted behind the band, measured from the window's top.
constexpr int kBackgroundHeight = 115;
constexpr int kTitleStripLeft = 265;
constexpr int kTitleStripHeight = 23;
// The left edge of the task bars and of the account row, right of the picture button that spans x
// 15 to 85.
constexpr int kBarLeft = 96;
constexpr int kBarButtonHeight = 30;
constexpr int kSeparatorWidth = 7;
constexpr int kAccountBytes = 31; // the address assignment's field

// The account travels in a fixed field of the address assignment: at most 31 bytes of UTF-8.
class Utf8LengthValidator final : public QValidator
{
public:
    Utf8LengthValidator(int maxBytes, QObject* parent) : QValidator(parent), m_maxBytes(maxBytes) {}
    State validate(QString& input, int&) const override
    {
        // Counts UTF-8 bytes, not characters: 31 ASCII characters fit, but only 10 three-byte
        // characters. Returning Invalid rejects the edit, so the field never holds more.
        return input.toUtf8().size() <= m_maxBytes ? Acceptable : Invalid;
    }

private:
    int m_maxBytes;
};

QLabel* BandLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(skin::DialogFont());
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, skin::kLabelText);
    label->setPalette(colours);
    return label;
}

QLineEdit* BandEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setFont(skin::DialogFont());
    edit->setFixedSize(130, 24);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: rgb(68,68,68);"
                                       " border: 1px solid rgb(160,174,188); padding-left: 3px; }"
                                       "QLineEdit:focus { border-color: rgb(20,96,178); }"));
    return edit;
}

} // namespace

MainDialog::MainDialog(Session& session, WidgetUiThread& ui, Clock& clock, QWidget* parent)
    : QWidget(parent), m_session(session), m_runner(new TaskRunner(session, ui, clock, this)),
      m_web(new WebPageLauncher(session.Owner(), session.Ports(), session.Credentials(),
                                std::chrono::seconds(60), this)),
      m_about(new PictureButton(skin::DrawAppPicture, ToQString(LoadUiString(kAboutTitle)), this)),
      m_account(BandEdit(this)), m_password(BandEdit(this)), m_adapters(new SkinComboBox(this)),
      m_searchMode(new SkinComboBox(this)), m_grid(new DeviceGrid(session.Owner(), this)),
      m_panel(new AddRemovePanel(session.Owner(), session.Ports(), m_grid))
{
    setFont(skin::DialogFont());
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, skin::kDialogSurface);
    setPalette(colours);

    m_about->setGeometry(15, 30, 70, 80);
    connect(m_about, &PictureButton::clicked, this, &MainDialog::AboutRequested);
    for (std::size_t i = 0; i < kTaskButtonIds.size(); ++i) {
        const int id = kTaskButtonIds[i];
        m_taskButtons[i] = new SkinButton(id, SkinButton::Kind::Push, this);
        // Each button reports its own id, and OnTaskButton picks the action from it.
        connect(m_taskButtons[i], &SkinButton::clicked, this, [this, id] { OnTaskButton(id); });
    }
    m_account->setObjectName(QStringLiteral("account"));
    m_account->setValidator(new Utf8LengthValidator(kAccountBytes, m_account));
    m_account->setText(QString::fromUtf8(UserCredentials::kDefaultAccount));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    m_password->setText(QString::fromUtf8(UserCredentials::kDefaultPassword));
    connect(m_account, &QLineEdit::textChanged, this, &MainDialog::CredentialsEdited);
    connect(m_password, &QLineEdit::textChanged, this, &MainDialog::CredentialsEdited);
    // Called once by hand, so the session holds the default credentials before any edit.
    CredentialsEdited();

    // Picking an adapter or a search mode starts a new search at once.
    connect(m_adapters, &QComboBox::activated, this, &MainDialog::RefreshFromUser);
    connect(m_searchMode, &QComboBox::activated, this, &MainDialog::RefreshFromUser);
    connect(m_grid, &DeviceGrid::RefreshRequested, this, &MainDialog::RefreshFromUser);
    connect(m_grid, &DeviceGrid::AddressClicked, m_web, &WebPageLauncher::Open);
    m_grid->SetPanel(m_panel);
    connect(m_panel, &AddRemovePanel::AddRequested, this,
            [this](const std::string& address) { m_runner->RunManualAddition(address); });
    connect(m_panel, &AddRemovePanel::RemoveRequested, this, &MainDialog::RemoveManualDevices);
    m_subscription = m_session.Owner().Subscribe(*this);
    FillAdapters();
}

MainDialog::~MainDialog() = default;

SkinButton* MainDialog::TaskButton(int controlId) const
{
    // Returns null for an id that no button has; the button ids are those of kTaskButtonIds.
    for (SkinButton* button : m_taskButtons) {
        if (button->ControlId() == controlId)
            return button;
    }
    return nullptr;
}

void MainDialog::FillAdapters()
{
    m_adapters->clear();
    for (const std::string& entry : ListAdapterAddresses())
        m_adapters->addItem(ToQString(entry));
    // With no adapters the combo has no current item and its text is empty. StartSearch then
    // passes that empty text on.
    m_adapters->setCurrentIndex(0);
}

void MainDialog::StartSearch(bool advanced)
{
    // No adapter: the search starts, but no request can leave.
    const std::string adapter = SelectedAdapterAddress(ToUtf8(m_adapters->currentText()));
    // Moves the focus off the edit fields and combos to the grid header.
    m_grid->Header()->setFocus();
    m_session.StartSearch(advanced, adapter);
}

void MainDialog::RefreshFromUser()
{
    update();
    // Index 1 is the advanced entry that Relocalise adds. Before that the combo is empty, its
    // index is -1, and a basic search runs.
    StartSearch(m_searchMode->currentIndex() == 1);
}

void MainDialog::CredentialsEdited()
{
    // Runs on every change to either field, so the session always holds what the fields show.
    m_session.Credentials().Set(ToUtf8(m_account->text()), ToUtf8(m_password->text()));
}

void MainDialog::Relocalise()
{
    VideoAudioSettings& videoAudio = m_session.Settings().videoAudio;
    // Both streams' maximum bitrate are set to the current language's text 1208, whatever they
    // held before.
    videoAudio.stream1.maxBitrate = videoAudio.stream2.maxBitrate = LoadUiString(kUnlimitedText);
    for (SkinButton* button : m_taskButtons)
        button->Reskin();
    m_about->setAccessibleName(ToQString(LoadUiString(kAboutTitle)));
    m_account->setAccessibleName(ToQString(LoadUiString(kAccountLabel)));
    m_password->setAccessibleName(ToQString(LoadUiString(kPasswordLabel)));
    m_adapters->setAccessibleName(ToQString(LoadUiString(kAdapterLabel)));
    m_panel->Relocalise();
    // Refilling resets the mode to basic (index 0), matching the basic search started at the end.
    m_searchMode->clear();
    m_searchMode->addItem(ToQString(LoadUiString(kBasicSearch)));
    m_searchMode->addItem(ToQString(LoadUiString(kAdvancedSearch)));
    m_searchMode->setCurrentIndex(0);
    m_searchMode->setAccessibleName(ToQString(LoadUiString(kBasicSearch)) + QStringLiteral(" / ") +
                                    ToQString(LoadUiString(kAdvancedSearch)));
    m_session.Owner().LanguageChanged();
    LayOutBand();
    update();
    StartSearch(false);
}

void MainDialog::LayOutTaskBars()
{
    // Catalogue number 634 gives the number of buttons in the first bar. A value from 1 to 7
    // splits the buttons (5 gives bars of 5 and 3). Anything else, including 0 when the text is
    // missing, keeps all eight in one bar.
    const long split = LayoutNumber(kTaskBarLayout);
    m_firstBar = split > 0 && split < 8 ? static_cast<int>(split) : 8;
    // Each button is its caption and a margin; the margin narrows until the wider bar fits.
    const auto captionWidth = [&](int i) {
        // Measured in each button's own font with its current caption.
        return m_taskButtons[i]->fontMetrics().horizontalAdvance(m_taskButtons[i]->text());
    };
    const auto barText = [&](int from, int to) {
        int sum = 0;
        for (int i = from; i < to; ++i)
            sum += captionWidth(i);
        return sum;
    };
    const int available = width() - kBarLeft - 12;
    int margin = 26;
    // The margin fits the wider bar. With 800 pixels available, eight captions totalling 500 and
    // seven separators of 7, (800-500-49)/8 is 31, so the cap of 26 holds. A narrower window
    // shrinks the margin, but never below 10.
    for (const auto& [from, to] : {std::pair{0, m_firstBar}, std::pair{m_firstBar, 8}}) {
        if (to > from)
            margin = std::min(margin, (available - barText(from, to) - (to - from - 1) * kSeparatorWidth) /
                                          (to - from));
    }
    margin = std::max(margin, 10);
    const auto layBar = [&](int from, int to, int top) {
        int x = kBarLeft;
        for (int i = from; i < to; ++i) {
            // A lone button uses the Single picture. Otherwise the ends use Left and Right and the
            // buttons between use Middle.
            const skin::BarSegment segment = to - from == 1 ? skin::BarSegment::Single
                                             : i == from    ? skin::BarSegment::Left
                                             : i == to - 1  ? skin::BarSegment::Right
                                                            : skin::BarSegment::Middle;
            // Each button is at least 64 pixels wide, whatever its caption.
            const int width = std::max(64, captionWidth(i) + margin);
            m_taskButtons[i]->Configure(width, kBarButtonHeight, segment);
            m_taskButtons[i]->move(x, top);
            x += width + kSeparatorWidth;
        }
    };
    // One bar sits at y 76; two bars stack at y 62 and 98 (62 + 30 + 6).
    if (m_firstBar == 8) {
        layBar(0, 8, 76);
    } else {
        layBar(0, m_firstBar, 62);
        layBar(m_firstBar, 8, 62 + kBarButtonHeight + 6);
    }
}

void MainDialog::LayOutBand()
{
    LayOutTaskBars();
    // The account and password row, each box right of its label.
    const QFontMetrics metrics(font());
    int x = kBarLeft;
    const int rowTop = 30;
    for (const auto& [labelId, edit] :
         {std::pair{kAccountLabel, m_account}, std::pair{kPasswordLabel, m_password}}) {
        // Labels are created on the first layout and found again by object name, so later
        // relocalisations reuse them and keep their buddies.
        QLabel* label = findChild<QLabel*>(QStringLiteral("label%1").arg(labelId));
        if (!label) {
            label = BandLabel(this);
            label->setObjectName(QStringLiteral("label%1").arg(labelId));
            label->setBuddy(edit);
            label->show();
        }
        label->setText(ToQString(LoadUiString(labelId)));
        label->adjustSize();
        // Centres the label on the 24-pixel height of the edit boxes.
        label->move(x, rowTop + (24 - label->height()) / 2);
        x += label->width() + 6;
        edit->move(x, rowTop);
        x += edit->width() + 18;
    }
    // The adapter and the search mode on the title strip, right of their label.
    const int adapterLeft = 420 + metrics.horizontalAdvance(ToQString(LoadUiString(kAdapterLabel))) + 8;
    m_adapters->setGeometry(adapterLeft, 1, 250, kTitleStripHeight - 2);
    m_searchMode->setGeometry(adapterLeft + 250 + 8, 1, 170, kTitleStripHeight - 2);
}

void MainDialog::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The grid fills everything below the band; a window shorter than the band gives the grid zero
    // height.
    m_grid->setGeometry(0, kBandHeight, width(), std::max(0, height() - kBandHeight));
    // Only the task bars depend on the width; the account row and the combos keep fixed positions.
    LayOutTaskBars();
}

void MainDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), skin::kDialogSurface);
    QLinearGradient band(0, 0, 0, kBackgroundHeight);
    band.setColorAt(0, QColor(238, 243, 248));
    band.setColorAt(1, QColor(214, 224, 232));
    painter.fillRect(QRect(0, 0, width(), kBackgroundHeight), band);
    QLinearGradient strip(0, 0, 0, kTitleStripHeight);
    strip.setColorAt(0, QColor(196, 212, 228));
    strip.setColorAt(1, QColor(176, 196, 216));
    painter.fillRect(QRect(kTitleStripLeft, 0, 776, kTitleStripHeight), strip);
    painter.setFont(font());
    painter.setPen(skin::kLabelText);
    painter.drawText(QPoint(420, 5 + painter.fontMetrics().ascent()), ToQString(LoadUiString(kAdapterLabel)));
    // The separators between the task buttons, except where the first bar ends.
    painter.setPen(QColor(150, 166, 182));
    // Gap i lies right of button i. Skipping m_firstBar - 1 leaves no line after the first bar's
    // last button. With one bar that index is 7, outside the loop, so all seven lines are drawn.
    for (int i = 0; i < 7; ++i) {
        if (i == m_firstBar - 1)
            continue;
        const QRect button = m_taskButtons[i]->geometry();
        const int x = button.right() + 1 + kSeparatorWidth / 2;
        painter.drawLine(x, button.top() + 6, x, button.bottom() - 6);
    }
    painter.setPen(skin::kCountText);
    const QString total = ToQString(LoadUiString(kTotalLabel)) + QLatin1Char(' ') +
                          QString::number(m_session.Owner().DeviceCount());
    // Drawn right-aligned in the 22-pixel strip that starts 26 above the band's bottom, the same
    // area DeviceCountChanged repaints.
    painter.drawText(QRect(0, kBandHeight - 26, width() - 16, 22), Qt::AlignRight | Qt::AlignVCenter, total);
}

void MainDialog::DeviceCountChanged(int)
{
    // Repaints only the count line, not the whole window.
    update(QRect(0, kBandHeight - 26, width(), 22));
}

void MainDialog::ListFull()
{
    // Shown after the merge that found the list full has returned, so the search goes on.
    QMetaObject::invokeMethod(
        this, [this] { ShowWarning(ToQString(DeviceListOwner::ListFullMessage()), this); },
        Qt::QueuedConnection);
}

void MainDialog::OnTaskButton(int controlId)
{
    switch (controlId) {
    case kRefreshId:
        RefreshFromUser();
        break;
    case TaskCommand::ChangeAddress:
        // Uses the adapter shown in the combo and records its watcher threads in
        // m_addressWatchers, which CloseMainDialog stops and joins.
        RunAddressChange(*m_runner, ToUtf8(m_adapters->currentText()), m_addressWatchers);
        break;
    case TaskCommand::DeviceSettings:
        RunDeviceSettings(*m_runner);
        break;
    case TaskCommand::FirmwareUpgrade:
        RunFirmwareUpgrade(*m_runner);
        break;
    case TaskCommand::ConfigBackup:
        RunConfigBackup(*m_runner);
        break;
    case TaskCommand::ConfigRestore:
        RunConfigRestore(*m_runner);
        break;
    case TaskCommand::Reset:
        m_runner->RunReboot(RebootVariant::Reset);
        break;
    case TaskCommand::SaveReboot:
        m_runner->RunReboot(RebootVariant::SaveReboot);
        break;
    }
}

void MainDialog::RemoveManualDevices(const std::string& address)
{
    m_session.Owner().RemoveManualDevices(address);
    // Repaints the window so the total shown follows the removal.
    update();
}

void MainDialog::CloseMainDialog()
{
    // Discovery stopped and the firmware engine's last jobs awaited, while the loop turns.
    m_runner->RunBehindWaitBox([this] {
        // All watchers are told to stop before any is joined. Discovery then stops before the
        // upgrade threads are joined.
        m_addressWatchers.StopAll();
        m_addressWatchers.JoinAll();
        m_session.StopDiscovery();
        UpgradeThreads().JoinAll();
    });
    m_session.SaveSettings();
}

} // namespace quillon
