/*
 * Holds the four settings pages, their tab buttons and Apply. The constructor builds each page
 * over its borrowed block and lines up the tabs. SelectTab shows one page and passes that page's
 * enable state to PageEnableChanged. PageEnableChanged sets the height, moves Apply, and fits
 * every page into the area above Apply that paintEvent frames. Apply gathers every page into
 * copies, has them checked, and writes them back.
 */
#include "settings/gui/DeviceSettingsDialog.h"

#include "app/StringCatalogue.h"
#include "controls/MessageBox.h"
#include "controls/Skin.h"
#include "controls/SkinButton.h"
#include "settings/MotionPage.h"
#include "settings/SettingsApplyCheck.h"
#include "settings/gui/DateTimePage.h"
#include "settings/gui/MotionPage.h"
#include "settings/gui/UrlPage.h"
#include "settings/gui/VideoAudioPage.h"

#include <QPainter>

namespace quillon {
namespace {

constexpr int kTitleId = 318;
constexpr int kApplyId = 1002;
constexpr int kWidthLayout = 624;
constexpr int kInset = 20;
constexpr int kTabHeight = 25;
// The tabs' texts are strings 313 to 316, in the order of Tab.
constexpr int kFirstTabId = 313;
// Apply's place at the bottom edge, for the tall and the short dialog.
constexpr QRect kApplyTall{261, 533, 109, 26};  // (261, 533) to (370, 559)
constexpr QRect kApplyShort{261, 140, 109, 26}; // (261, 140) to (370, 166)
constexpr int kPageGap = 8;

} // namespace

DeviceSettingsDialog::DeviceSettingsDialog(DateTimeSettings& dateTime, MotionSettings& motion,
                                           VideoAudioSettings& videoAudio, UrlCommandSettings& urlCommand,
                                           QWidget* parent)
    : SkinDialog(kTitleId, parent), m_dateTime(dateTime), m_motion(motion), m_videoAudio(videoAudio),
      m_urlCommand(urlCommand), m_dateTimePage(new DateTimePage(dateTime, *this, this)),
      m_motionPage(new MotionPage(motion, *this, this)),
      m_videoAudioPage(new VideoAudioPage(videoAudio, *this, this)),
      m_urlPage(new UrlPage(urlCommand, *this, this)),
      m_apply(new SkinButton(kApplyId, SkinButton::Kind::Push, this))
{
    m_pages = {m_dateTimePage, m_motionPage, m_videoAudioPage, m_urlPage};
    // The width grows by the language's layout number. The height starts tall until SelectTab sets
    // it.
    setFixedSize(kBaseWidth + static_cast<int>(LayoutNumber(kWidthLayout)), kEnabledHeight);
    int x = kInset;
    for (std::size_t tab = 0; tab < m_tabs.size(); ++tab) {
        auto* button = new SkinButton(kFirstTabId + static_cast<int>(tab), SkinButton::Kind::Tab, this);
        button->Configure(0, kTabHeight);
        button->move(x, kInset);
        // Each tab starts 2 pixels after the previous tab's own width.
        x += button->width() + 2;
        m_tabs[tab] = button;
        connect(button, &SkinButton::clicked, this, [this, tab] { SelectTab(static_cast<int>(tab)); });
        // An EnableChanged from a page that is not shown is ignored, so only the chosen page
        // resizes the dialog.
        connect(m_pages[tab], &SettingsPage::EnableChanged, this, [this, tab](bool enabled) {
            if (static_cast<int>(tab) == m_current)
                PageEnableChanged(enabled);
        });
    }
    m_apply->Configure(kApplyTall.width(), kApplyTall.height());
    connect(m_apply, &SkinButton::clicked, this, &DeviceSettingsDialog::Apply);
    // Selecting the first tab here sets the first height, the Apply position and the page
    // geometry.
    SelectTab(DateTimeTab);
}

void DeviceSettingsDialog::SelectTab(int tab)
{
    m_current = tab;
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        m_tabs[i]->setChecked(static_cast<int>(i) == tab);
        m_pages[i]->setVisible(static_cast<int>(i) == tab);
    }
    // The chosen page tells its box's state, which sets the dialog's height.
    PageEnableChanged(m_pages[static_cast<std::size_t>(tab)]->PageEnabled());
}

void DeviceSettingsDialog::PageEnableChanged(bool enabled)
{
    setFixedSize(width(), enabled ? kEnabledHeight : kDisabledHeight);
    // Apply must move before PageArea is read, because the page area ends at Apply's top.
    m_apply->setGeometry(enabled ? kApplyTall : kApplyShort);
    const QRect area = PageArea();
    for (SettingsPage* page : m_pages)
        page->setGeometry(area.adjusted(1, 1, -1, -1));
    update();
}

QRect DeviceSettingsDialog::PageArea() const
{
    const int top = kInset + kTabHeight;
    // The tall dialog gives a top of 45 and a height of 533 - 8 - 45 = 480. The short one gives
    // 140 - 8 - 45 = 87.
    return QRect(kInset, top, width() - 2 * kInset, m_apply->y() - kPageGap - top);
}

void DeviceSettingsDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = PageArea();
    painter.fillRect(area, skin::kControlSurface);
    painter.setPen(QColor(160, 174, 188));
    // The rectangle shrinks by one pixel so that its one-pixel border stays inside the area.
    painter.drawRect(area.adjusted(0, 0, -1, -1));
}

void DeviceSettingsDialog::Apply()
{
    // Every page is collected, enabled or not; the blocks change only when the motion windows pass.
    MotionSettings motion = m_motion;
    m_motionPage->Collect(motion);
    DateTimeSettings dateTime = m_dateTime;
    m_dateTimePage->Collect(dateTime);
    VideoAudioSettings videoAudio = m_videoAudio;
    m_videoAudioPage->Collect(videoAudio);
    UrlCommandSettings urlCommand = m_urlCommand;
    m_urlPage->Collect(urlCommand);
    // An invalid motion window discards everything. Any other non-zero warning is shown after the
    // blocks are written, and the dialog stays open. Zero accepts.
    const int warning = CheckSettingsApply(dateTime, videoAudio, motion, urlCommand);
    if (warning == kInvalidWindowWarning) {
        ShowWarning(warning, this);
        return;
    }
    m_motion = motion;
    m_dateTime = dateTime;
    m_videoAudio = videoAudio;
    m_urlCommand = urlCommand;
    if (warning) {
        ShowWarning(warning, this);
        return;
    }
    accept();
}

} // namespace quillon
