#pragma once
// The "Motion" page: three motion windows, each on or off, placed over the full image, at a
// typed rectangle or where the device has it, with its sensitivity, timer and threshold; the
// PIR detection; and the help box with the picture of a window's corners.
#include "settings/MotionSettings.h"
#include "settings/gui/SettingsPage.h"

#include <array>

class QLineEdit;

namespace quillon {

class MotionPage final : public SettingsPage
{
    Q_OBJECT
public:
    // One motion window's row.
    struct WindowRow
    {
        SkinButton* on = nullptr;
        SkinButton* fullImage = nullptr;
        SkinButton* coordinate = nullptr;
        SkinButton* keepCurrent = nullptr;
        std::array<QLineEdit*, 4> edges{}; // start x, start y, end x, end y
        std::array<QLabel*, 3> separators{};
        SkinComboBox* sensitivity = nullptr;
        SkinComboBox* timer = nullptr;
        SkinComboBox* threshold = nullptr;
    };

    MotionPage(const MotionSettings& block, SkinDialog& dialog, QWidget* parent);

    // The controls into the block, typed windows unchecked: the dialog's Apply checks them.
    void Collect(MotionSettings& block) const;

    const WindowRow& Window(int index) const { return m_windows[static_cast<std::size_t>(index)]; }
    SkinButton* MasterBox() const { return m_master; }
    SkinButton* HelpButton() const { return m_help; }
    // The help box, modal.
    void ShowHelp();

private:
    WindowRow MakeWindowRow(int index);
    void Fill(const MotionSettings& block);
    void LayOut();

    SkinButton* m_master;
    SkinButton* m_help;
    SkinButton* m_pirOn;
    SkinComboBox* m_pirSensitivity;
    SkinComboBox* m_pirTimer;
    std::array<WindowRow, kMotionWindowCount> m_windows;
    std::array<QLabel*, 5> m_columnHeadings{}; // region, size and position, sensitivity, timer, threshold
    QLabel* m_heading;
    QLabel* m_pirHeading;
};

} // namespace quillon
