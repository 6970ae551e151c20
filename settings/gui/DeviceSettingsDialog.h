#pragma once
// "Device Settings": the four settings pages behind a strip of tabs, each with its enable
// box, and Apply. The dialog is tall while the chosen page is enabled and short, showing only
// the enable box, while it is not. The pages borrow the main window's blocks and write them
// back only through Apply, whose checks are the core's.
#include "controls/SkinDialog.h"
#include "settings/DateTimeSettings.h"
#include "settings/MotionSettings.h"
#include "settings/UrlCommandSettings.h"
#include "settings/VideoAudioSettings.h"

#include <array>

namespace quillon {

class DateTimePage;
class MotionPage;
class SettingsPage;
class SkinButton;
class UrlPage;
class VideoAudioPage;

class DeviceSettingsDialog final : public SkinDialog
{
    Q_OBJECT
public:
    static constexpr int kEnabledHeight = 567;
    static constexpr int kDisabledHeight = 170;
    // The client width in English; a language's layout number 624 widens it.
    static constexpr int kBaseWidth = 631;
    enum Tab
    {
        DateTimeTab,
        MotionTab,
        VideoAudioTab,
        UrlTab
    };

    DeviceSettingsDialog(DateTimeSettings& dateTime, MotionSettings& motion, VideoAudioSettings& videoAudio,
                         UrlCommandSettings& urlCommand, QWidget* parent = nullptr);

    void SelectTab(int tab);
    int CurrentTab() const { return m_current; }
    SkinButton* TabButton(int tab) const { return m_tabs[static_cast<std::size_t>(tab)]; }
    SettingsPage* Page(int tab) const { return m_pages[static_cast<std::size_t>(tab)]; }
    SkinButton* ApplyButton() const { return m_apply; }
    DateTimePage* DateTime() const { return m_dateTimePage; }
    MotionPage* Motion() const { return m_motionPage; }
    VideoAudioPage* VideoAudio() const { return m_videoAudioPage; }
    UrlPage* Url() const { return m_urlPage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void PageEnableChanged(bool enabled);
    void Apply();
    QRect PageArea() const;

    DateTimeSettings& m_dateTime;
    MotionSettings& m_motion;
    VideoAudioSettings& m_videoAudio;
    UrlCommandSettings& m_urlCommand;
    DateTimePage* m_dateTimePage;
    MotionPage* m_motionPage;
    VideoAudioPage* m_videoAudioPage;
    UrlPage* m_urlPage;
    std::array<SettingsPage*, 4> m_pages{};
    std::array<SkinButton*, 4> m_tabs{};
    SkinButton* m_apply;
    int m_current = 0;
};

} // namespace quillon
