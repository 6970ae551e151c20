/*
 * Saves pictures of the device settings dialog and its help boxes, drawn over the main window,
 * once per language. ShowSettingsDialogs switches the language, relocalises the main dialog and
 * waits. ShowInLanguage then builds a fresh dialog from the session's settings, saves each tab
 * disabled and enabled, saves two alternate layouts, and finally saves two help boxes.
 */
#include "SettingsShots.h"

#include "app/StringCatalogue.h"
#include "app/gui/MainDialog.h"
#include "app/gui/MainFrame.h"
#include "controls/HelpBox.h"
#include "controls/SkinButton.h"
#include "settings/Session.h"
#include "settings/gui/DateTimePage.h"
#include "settings/gui/DeviceSettingsDialog.h"
#include "settings/gui/MotionHelpPicture.h"
#include "settings/gui/MotionPage.h"
#include "settings/gui/VideoAudioPage.h"

namespace quillon {
namespace {

// Indexed by the loop's tab number 0 to 3, so the order must match the dialog's tab order; each
// entry becomes part of a file name.
constexpr std::array<const char*, 4> kTabNames{"datetime", "motion", "video", "url"};

void SaveDialog(Shots& shots, MainFrame& frame, DeviceSettingsDialog& dialog, const QString& name)
{
    dialog.show();
    // Runs the event loop briefly so the newly shown dialog is laid out and painted before it is
    // grabbed.
    Pause(60);
    shots.SaveOver(frame, dialog, name);
    dialog.hide();
}

void ShowInLanguage(Shots& shots, MainFrame& frame, Session& session, const QString& suffix)
{
    const auto name = [&](const QString& base) {
        // For example, base "motion-disabled-" with suffix "en" gives
        // "settings-motion-disabled-en.png".
        return QStringLiteral("settings-") + base + suffix + ".png";
    };
    SettingsSections blocks = session.Settings();
    DeviceSettingsDialog dialog(blocks.dateTime, blocks.motion, blocks.videoAudio, blocks.urlCommand, &frame);
    for (int tab = 0; tab < 4; ++tab) {
        dialog.TabButton(tab)->click();
        const QString page = QString::fromLatin1(kTabNames[static_cast<std::size_t>(tab)]);
        // Clicks only if enabled, so the page is disabled for the first picture whatever its
        // starting state; the second click re-enables it, leaving every page enabled.
        if (dialog.Page(tab)->PageEnabled())
            dialog.Page(tab)->EnableBox()->click();
        SaveDialog(shots, frame, dialog, name(page + "-disabled-"));
        dialog.Page(tab)->EnableBox()->click();
        SaveDialog(shots, frame, dialog, name(page + "-enabled-"));
    }
    // The other layouts: the date typed in with daylight saving, and two streams.
    dialog.TabButton(DeviceSettingsDialog::DateTimeTab)->click();
    dialog.DateTime()->ManualRadio()->click();
    // Clicking only when unchecked leaves the box checked whichever state the settings started in.
    if (!dialog.DateTime()->DaylightBox()->isChecked())
        dialog.DateTime()->DaylightBox()->click();
    SaveDialog(shots, frame, dialog, name(QStringLiteral("datetime-manual-")));
    dialog.TabButton(DeviceSettingsDialog::VideoAudioTab)->click();
    dialog.VideoAudio()->DualRadio()->click();
    SaveDialog(shots, frame, dialog, name(QStringLiteral("video-dual-")));

    HelpBox motionHelp(
        314,
        {{601, {}, {}}, {602, {}, {}}, {603, {}, {}}, {0, MotionHelpPictureSize(), &DrawMotionHelpPicture}},
        &frame);
    shots.SaveOver(frame, motionHelp, name(QStringLiteral("motion-help-")));
    HelpBox urlHelp(316, {{607, {}, {}}, {608, {}, {}}}, &frame);
    shots.SaveOver(frame, urlHelp, name(QStringLiteral("url-help-")));
}

} // namespace

void ShowSettingsDialogs(Shots& shots, MainFrame& frame, Session& session)
{
    // Each pair is a language value and the suffix added to every file name for it.
    for (const auto& [language, suffix] : {std::pair{kLanguageEnglish, "en"}, std::pair{1028, "zh-tw"}}) {
        SetLanguage(language);
        frame.Dialog()->Relocalise();
        Pause(500);
        ShowInLanguage(shots, frame, session, QString::fromLatin1(suffix));
    }
}

} // namespace quillon
