/*
 * Builds the date and time settings page from a DateTimeSettings block, keeps its dependent lists
 * in step, and reads the block back. The constructor creates every control through the
 * SettingsPage helpers. Fill loads each list's items first and only then picks the block's values.
 * The signal handlers re-run LayOut when the server, manual or daylight boxes are clicked. They
 * also refill the day list when the year or month changes, and a rule's week-or-day list when its
 * type or month changes. LayOut places every control at fixed rows and hides the rows of the mode
 * not chosen. Collect reads every control back, hidden or not.
 */
#include "settings/gui/DateTimePage.h"

#include "app/FieldText.h"
#include "app/StringCatalogue.h"
#include "controls/IpAddressEdit.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "settings/DateTimePage.h"

#include <QLabel>

namespace quillon {
namespace {

constexpr int kEnableBoxId = 1028;
constexpr int kServerId = 1029;
constexpr int kManualId = 1030;
constexpr int kDaylightId = 1040;
constexpr int kRadioGroup = 1;
constexpr int kHeadingText = 577;
constexpr int kServerIpText = 570;
constexpr int kSyncText = 571;
constexpr int kDateText = 572;
constexpr int kTimeText = 573;
constexpr int kTimeZoneLabelText = 574;
constexpr int kStartText = 575;
constexpr int kEndText = 576;
constexpr int kRuleTypeText = 1161;
constexpr int kMonthNameText = 1163;
constexpr int kWeekdayText = 1179;
constexpr int kDateTimeLayout = 625;
constexpr int kIndent = 20;
constexpr int kLabelGap = 10;
constexpr int kGap = 6;

} // namespace

// The members are created in the order they are declared. The date and time combos and their
// separators are arrays, so they are added in the body.
DateTimePage::DateTimePage(const DateTimeSettings& block, SkinDialog& dialog, QWidget* parent)
    : SettingsPage(kEnableBoxId, dialog, parent), m_server(AddRadio(kServerId, kRadioGroup)),
      m_manual(AddRadio(kManualId, kRadioGroup)), m_heading(AddLabel(kHeadingText, true)),
      m_serverIpLabel(AddLabel(kServerIpText)), m_serverIp(new IpAddressEdit(Body())),
      m_periodLabel(AddLabel(kSyncText)), m_period(AddCombo(110)), m_dateLabel(AddLabel(kDateText)),
      m_timeLabel(AddLabel(kTimeText)), m_timeZoneLabel(AddLabel(kTimeZoneLabelText)),
      m_timeZone(AddCombo(380)), m_daylight(AddCheck(kDaylightId)), m_start(MakeRuleRow(kStartText)),
      m_end(MakeRuleRow(kEndText))
{
    // The address edit is made directly on Body() rather than through an Add helper, so it takes
    // its accessible label from the label beside it.
    m_serverIp->SetAccessibleLabel(m_serverIpLabel->text());
    m_date = {AddCombo(64), AddCombo(48), AddCombo(48)};
    m_time = {AddCombo(48), AddCombo(48), AddCombo(48)};
    for (QLabel*& slash : m_dateSlashes)
        slash = AddText(QStringLiteral("/"));
    for (QLabel*& colon : m_timeColons)
        colon = AddText(QStringLiteral(":"));
    // Fill runs before any signal is connected. The final LayOut then shows the rows that match
    // the loaded radio and daylight states.
    Fill(block);

    connect(m_server, &SkinButton::clicked, this, &DateTimePage::LayOut);
    connect(m_manual, &SkinButton::clicked, this, &DateTimePage::LayOut);
    connect(m_daylight, &SkinButton::clicked, this, &DateTimePage::LayOut);
    // A year or month change rebuilds the day list and resets the day to the first entry.
    connect(Year(), &SkinComboBox::activated, this, &DateTimePage::FillDays);
    connect(Month(), &SkinComboBox::activated, this, &DateTimePage::FillDays);
    for (RuleRow* row : {&m_start, &m_end}) {
        // A type change swaps the week-or-day list and shows or hides the weekday combo, so the
        // row is laid out again.
        connect(row->type, &SkinComboBox::activated, this, [this, row] {
            FillWeekOrDay(*row);
            LayOut();
        });
        // Only a day-of-month rule refills on a month change. A week-of-month rule keeps its
        // selection.
        connect(row->month, &SkinComboBox::activated, this, [this, row] {
            if (row->type->currentIndex() == kRuleDayOfMonth)
                FillWeekOrDay(*row);
        });
    }
    LayOut();
}

DateTimePage::RuleRow DateTimePage::MakeRuleRow(int labelId)
{
    // The combos follow the RuleRow field order: type, month, week or day, weekday, hour.
    RuleRow row{AddLabel(labelId), AddCombo(76), AddCombo(60), AddCombo(76), AddCombo(60), AddCombo(70)};
    FillTexts(*row.type, kRuleTypeText, 2, kRuleWeekOfMonth);
    FillTexts(*row.month, kMonthNameText, 12, 1);
    FillTexts(*row.weekday, kWeekdayText, 7, 1);
    for (int hour = 0; hour <= 23; ++hour)
        row.hour->addItem(QStringLiteral("%1:00").arg(hour, 2, 10, QLatin1Char('0')), hour);
    return row;
}

void DateTimePage::Fill(const DateTimeSettings& block)
{
    // Item i takes string kSyncPeriodText + i as its text and kSyncPeriods[i] as its value.
    for (std::size_t i = 0; i < kSyncPeriods.size(); ++i)
        m_period->addItem(ToQString(LoadUiString(kSyncPeriodText + static_cast<int>(i))), kSyncPeriods[i]);
    // A stored period not in kSyncPeriods selects index -1, which leaves the combo with no
    // selection.
    m_period->setCurrentIndex(SyncPeriodIndex(block.syncPeriod).value_or(-1));
    FillNumbers(*Year(), kFirstYear, kLastYear);
    FillNumbers(*Month(), 1, 12, true);
    FillNumbers(*m_time[0], 0, 23, true);
    FillNumbers(*m_time[1], 0, 59, true);
    FillNumbers(*m_time[2], 0, 59, true);
    FillTexts(*m_timeZone, kTimeZoneText, kTimeZoneCount, 0);

    SetPageEnabled(block.enabled);
    m_server->setChecked(block.useServer);
    m_manual->setChecked(!block.useServer);
    m_daylight->setChecked(block.daylightSaving);

    // Selections are indexes from the first item. A stored month of 3 selects index 2.
    SelectIndex(*Year(), block.year - kFirstYear);
    SelectIndex(*Month(), block.month - 1);
    // The day list depends on the chosen year and month. It must be built after they are selected
    // and before the day is selected.
    FillDays();
    SelectIndex(*Day(), block.day - 1);
    SelectIndex(*m_time[0], block.hour);
    SelectIndex(*m_time[1], block.minute);
    SelectIndex(*m_time[2], block.second);
    SelectIndex(*m_timeZone, block.timeZone);
    SelectRule(m_start, block.startType, block.startMonth, block.startDay, block.startWeekday,
               block.startHour);
    SelectRule(m_end, block.endType, block.endMonth, block.endDay, block.endWeekday, block.endHour);
    m_serverIp->SetText(ToQString(block.serverIp));
}

void DateTimePage::SelectRule(RuleRow& row, int type, int month, int day, int weekday, int hour)
{
    // The type and month are selected before FillWeekOrDay, because the list it builds depends on
    // both. The stored day can only be selected after that list exists.
    SelectIndex(*row.type, type);
    SelectIndex(*row.month, month - 1);
    SelectIndex(*row.hour, hour);
    FillWeekOrDay(row);
    SelectIndex(*row.weekOrDay, day - 1);
    // The weekday is stored as a value and mapped to its list position through WeekdayIndex.
    SelectIndex(*row.weekday, WeekdayIndex(weekday));
}

void DateTimePage::FillDays()
{
    Day()->clear();
    // The day count comes from the year and month as displayed, not from their indexes.
    const int count = ManualDayCount(ShownNumber(*Year()), ShownNumber(*Month()));
    FillNumbers(*Day(), 1, count, true);
    Day()->setCurrentIndex(0);
}

void DateTimePage::FillWeekOrDay(RuleRow& row)
{
    row.weekOrDay->clear();
    // Both the text and the value of each entry come from WeekOrDayList, for the rule's type index
    // and the month's value.
    for (const ListEntry& entry : WeekOrDayList(row.type->currentIndex(), SelectedValue(*row.month)))
        row.weekOrDay->addItem(ToQString(entry.text), entry.value);
    row.weekOrDay->setCurrentIndex(0);
}

void DateTimePage::LayOut()
{
    const int labelX = kLeft + kIndent;
    // Every control in the date block starts after the widest of the five labels, plus a gap and
    // the language's layout number.
    const int controlX =
        labelX + WidestLabel({m_serverIpLabel, m_periodLabel, m_dateLabel, m_timeLabel, m_timeZoneLabel}) +
        kLabelGap + static_cast<int>(LayoutNumber(kDateTimeLayout));
    const bool useServer = m_server->isChecked();
    m_heading->move(kLeft, 0);
    // In server mode the server radio sits on row 1, the address and period on rows 2 and 3, and
    // "Set Manually" on row 4. In manual mode "Set Manually" moves to row 2, with the date and
    // time on rows 3 and 4.
    PlaceControl(m_server, kLeft, kRowPitch);
    // The server block sits between the two radios; the date block below "Set Manually".
    for (QWidget* widget : {static_cast<QWidget*>(m_serverIpLabel), static_cast<QWidget*>(m_serverIp),
                            static_cast<QWidget*>(m_periodLabel), static_cast<QWidget*>(m_period)})
        widget->setVisible(useServer);
    for (QWidget* widget : {static_cast<QWidget*>(m_dateLabel), static_cast<QWidget*>(m_timeLabel)})
        widget->setVisible(!useServer);
    for (std::size_t i = 0; i < 3; ++i) {
        m_date[i]->setVisible(!useServer);
        m_time[i]->setVisible(!useServer);
    }
    for (std::size_t i = 0; i < 2; ++i) {
        m_dateSlashes[i]->setVisible(!useServer);
        m_timeColons[i]->setVisible(!useServer);
    }
    PlaceLabel(m_serverIpLabel, labelX, 2 * kRowPitch);
    PlaceControl(m_serverIp, controlX, 2 * kRowPitch);
    PlaceLabel(m_periodLabel, labelX, 3 * kRowPitch);
    PlaceControl(m_period, controlX, 3 * kRowPitch);
    PlaceControl(m_manual, kLeft, (useServer ? 4 : 2) * kRowPitch);
    // Lays out combo, separator, combo, separator, combo from left to right, each one starting
    // where the last ended plus kGap.
    const auto placeRow = [&](QLabel* label, const std::array<SkinComboBox*, 3>& combos,
                              const std::array<QLabel*, 2>& separators, int y) {
        PlaceLabel(label, labelX, y);
        int x = controlX;
        for (std::size_t i = 0; i < combos.size(); ++i) {
            PlaceControl(combos[i], x, y);
            x += combos[i]->width() + kGap;
            if (i < separators.size()) {
                PlaceLabel(separators[i], x, y);
                x += separators[i]->width() + kGap;
            }
        }
    };
    placeRow(m_dateLabel, m_date, m_dateSlashes, 3 * kRowPitch);
    placeRow(m_timeLabel, m_time, m_timeColons, 4 * kRowPitch);
    // The time-zone row is shown in both modes, 6 pixels below row 5.
    PlaceLabel(m_timeZoneLabel, labelX, 5 * kRowPitch + 6);
    PlaceControl(m_timeZone, controlX, 5 * kRowPitch + 6);

    // The daylight box and its two rule rows sit below everything else, at rows 7 to 9. The end
    // row is 4 pixels lower than its row.
    PlaceControl(m_daylight, kLeft, 7 * kRowPitch);
    LayOutRule(m_start, 8 * kRowPitch);
    LayOutRule(m_end, 9 * kRowPitch + 4);
}

void DateTimePage::LayOutRule(const RuleRow& row, int y)
{
    const bool shown = m_daylight->isChecked();
    const int labelX = kLeft + kIndent;
    // The rule combos start after the wider of the two rule labels, whatever controlX the date
    // block uses.
    int x = labelX + WidestLabel({m_start.label, m_end.label}) + kLabelGap;
    row.label->setVisible(shown);
    PlaceLabel(row.label, labelX, y);
    for (SkinComboBox* combo : {row.type, row.month, row.weekOrDay, row.weekday, row.hour}) {
        // The weekday belongs only to a week-of-month rule.
        combo->setVisible(shown && (combo != row.weekday || row.type->currentIndex() == kRuleWeekOfMonth));
        // A hidden weekday combo still takes its width, so the hour combo stays in the same place
        // whatever the rule type.
        PlaceControl(combo, x, y);
        x += combo->width() + kGap;
    }
}

void DateTimePage::Collect(DateTimeSettings& block) const
{
    // The address text is converted to UTF-8 and passed through FieldText with kServerIpChars.
    block.serverIp = FieldText(ToUtf8(m_serverIp->Text()), kServerIpChars);
    block.enabled = PageEnabled();
    block.useServer = m_server->isChecked();
    block.daylightSaving = m_daylight->isChecked();
    block.syncPeriod = SelectedValue(*m_period);
    // The date and time fields take the displayed numbers. The time zone and the rule types take
    // list indexes, the same ones Fill selects.
    block.year = ShownNumber(*Year());
    block.month = ShownNumber(*Month());
    block.day = ShownNumber(*Day());
    block.hour = ShownNumber(*m_time[0]);
    block.minute = ShownNumber(*m_time[1]);
    block.second = ShownNumber(*m_time[2]);
    block.timeZone = m_timeZone->currentIndex();
    block.startType = m_start.type->currentIndex();
    block.endType = m_end.type->currentIndex();
    // The rule months, days, weekdays and hours take each item's value, not its position.
    block.startMonth = SelectedValue(*m_start.month);
    block.startDay = SelectedValue(*m_start.weekOrDay);
    block.startWeekday = SelectedValue(*m_start.weekday);
    block.startHour = SelectedValue(*m_start.hour);
    block.endMonth = SelectedValue(*m_end.month);
    block.endDay = SelectedValue(*m_end.weekOrDay);
    block.endWeekday = SelectedValue(*m_end.weekday);
    block.endHour = SelectedValue(*m_end.hour);
}

} // namespace quillon
