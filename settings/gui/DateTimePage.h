#pragma once
// The "Date / Time" page: an SNTP/NTP server or a date and time typed in, a time zone, and
// the daylight-saving rules; the rows of the mode not chosen are hidden.
#include "settings/DateTimeSettings.h"
#include "settings/gui/SettingsPage.h"

#include <array>

class QLabel;

namespace quillon {

class IpAddressEdit;

class DateTimePage final : public SettingsPage
{
    Q_OBJECT
public:
    DateTimePage(const DateTimeSettings& block, SkinDialog& dialog, QWidget* parent);

    // The controls into the block; hidden ones too.
    void Collect(DateTimeSettings& block) const;

    SkinButton* ServerRadio() const { return m_server; }
    SkinButton* ManualRadio() const { return m_manual; }
    SkinButton* DaylightBox() const { return m_daylight; }
    IpAddressEdit* ServerAddress() const { return m_serverIp; }
    SkinComboBox* Year() const { return m_date[0]; }
    SkinComboBox* Month() const { return m_date[1]; }
    SkinComboBox* Day() const { return m_date[2]; }
    SkinComboBox* Period() const { return m_period; }
    SkinComboBox* TimeZone() const { return m_timeZone; }

private:
    // One daylight-saving row: rule type, month, week or day, weekday, hour.
    struct RuleRow
    {
        QLabel* label = nullptr;
        SkinComboBox* type = nullptr;
        SkinComboBox* month = nullptr;
        SkinComboBox* weekOrDay = nullptr;
        SkinComboBox* weekday = nullptr;
        SkinComboBox* hour = nullptr;
    };

    RuleRow MakeRuleRow(int labelId);
    void Fill(const DateTimeSettings& block);
    void FillDays();
    void FillWeekOrDay(RuleRow& row);
    void SelectRule(RuleRow& row, int type, int month, int day, int weekday, int hour);
    void LayOut();
    void LayOutRule(const RuleRow& row, int y);

    SkinButton* m_server;
    SkinButton* m_manual;
    QLabel* m_heading;
    QLabel* m_serverIpLabel;
    IpAddressEdit* m_serverIp;
    QLabel* m_periodLabel;
    SkinComboBox* m_period;
    QLabel* m_dateLabel;
    std::array<SkinComboBox*, 3> m_date{}; // year, month, day
    std::array<QLabel*, 2> m_dateSlashes{};
    QLabel* m_timeLabel;
    std::array<SkinComboBox*, 3> m_time{}; // hour, minute, second
    std::array<QLabel*, 2> m_timeColons{};
    QLabel* m_timeZoneLabel;
    SkinComboBox* m_timeZone;
    SkinButton* m_daylight;
    RuleRow m_start;
    RuleRow m_end;
};

} // namespace quillon
