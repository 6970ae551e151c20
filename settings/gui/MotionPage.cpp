/*
 * Builds the motion page. It has one row per motion window: an on box, three window-type radios
 * with four edge edits, and sensitivity, timer and threshold combos, plus a PIR row. Fill loads a
 * MotionSettings block into the rows, and Collect reads every row back. LayOut places them in five
 * columns whose widths come from their widest parts, their headings and the language's layout
 * numbers. The master box sets every window's on box. The help button opens a help box of texts
 * followed by a drawn picture.
 */
#include "settings/gui/MotionPage.h"

#include "app/StringCatalogue.h"
#include "controls/HelpBox.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "settings/MotionPage.h"
#include "settings/gui/MotionHelpPicture.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

namespace quillon {
namespace {

constexpr int kEnableBoxId = 1051;
constexpr int kMasterId = 1052;
constexpr int kPirOnId = 1056;
constexpr int kFullImageId = 1057;   // 1057..1059
constexpr int kKeepCurrentId = 1120; // 1120..1122
constexpr int kFirstGroup = 4;       // one radio group per window
constexpr int kHeadingText = 599;
constexpr int kPirHeadingText = 600;
constexpr int kFirstColumnText = 594; // "Region" .. "Threshold"
constexpr int kFirstColumnLayout = 628;
constexpr std::array<int, 3> kHelpTexts{601, 602, 603};
constexpr int kHelpTitle = 314;
constexpr int kEdgeWidth = 42;
constexpr int kComboWidth = 58;
constexpr int kColumnGap = 12;
constexpr int kWindowPitch = 3 * 24;
constexpr int kRadioPitch = 24;

QLineEdit* NumberEdit(QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    // The validator accepts zero to five digits, so an edit holds no sign and may be empty.
    edit->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), edit));
    edit->setFixedSize(kEdgeWidth, 22);
    edit->setStyleSheet(QStringLiteral("QLineEdit { background: white; color: rgb(68,68,68);"
                                       " border: 1px solid rgb(160,174,188); }"
                                       " QLineEdit:disabled { color: rgb(178,178,178); }"));
    return edit;
}

} // namespace

MotionPage::MotionPage(const MotionSettings& block, SkinDialog& dialog, QWidget* parent)
    : SettingsPage(kEnableBoxId, dialog, parent), m_master(AddCheck(kMasterId)), m_help(AddHelpButton()),
      m_pirOn(AddCheck(kPirOnId)), m_pirSensitivity(AddCombo(kComboWidth)), m_pirTimer(AddCombo(kComboWidth)),
      m_heading(AddLabel(kHeadingText, true)), m_pirHeading(AddLabel(kPirHeadingText, true))
{
    // The master box takes its accessible name from the first column heading.
    m_master->setAccessibleName(ToQString(LoadUiString(kFirstColumnText)));
    for (std::size_t i = 0; i < m_columnHeadings.size(); ++i)
        m_columnHeadings[i] = AddLabel(kFirstColumnText + static_cast<int>(i));
    for (int i = 0; i < kMotionWindowCount; ++i)
        m_windows[static_cast<std::size_t>(i)] = MakeWindowRow(i);
    FillNumbers(*m_pirSensitivity, 0, 100);
    FillNumbers(*m_pirTimer, 0, 300);
    Fill(block);

    // The master box copies its own state to every window's on box. Fill sets the master box's own
    // state from MasterBoxState.
    connect(m_master, &SkinButton::clicked, this, [this] {
        for (WindowRow& row : m_windows)
            row.on->setChecked(m_master->isChecked());
    });
    connect(m_help, &SkinButton::clicked, this, &MotionPage::ShowHelp);
    LayOut();
}

MotionPage::WindowRow MotionPage::MakeWindowRow(int index)
{
    WindowRow row;
    row.on = AddCheck(0);
    row.on->setText(QString::number(index + 1));
    row.on->Reskin();
    // Each window gets its own radio group, so its three radios exclude only each other. Window 0
    // uses group 4, window 1 uses group 5.
    const int group = kFirstGroup + index;
    row.fullImage = AddRadio(kFullImageId + index, group);
    row.coordinate = AddRadio(0, group);
    // The coordinate radio has no text of its own. Its accessible name is the second column
    // heading followed by the window number.
    row.coordinate->setAccessibleName(ToQString(LoadUiString(kFirstColumnText + 1)) + QLatin1Char(' ') +
                                      QString::number(index + 1));
    row.keepCurrent = AddRadio(kKeepCurrentId + index, group);
    for (QLineEdit*& edge : row.edges)
        edge = NumberEdit(Body());
    // These separators go between the edits: start X, "X", start Y, "@", end X, "X", end Y.
    for (const auto& [i, text] : {std::pair{0, "X"}, std::pair{1, "@"}, std::pair{2, "X"}})
        row.separators[static_cast<std::size_t>(i)] = AddText(QString::fromLatin1(text));
    row.sensitivity = AddCombo(kComboWidth);
    row.timer = AddCombo(kComboWidth);
    row.threshold = AddCombo(kComboWidth);
    FillNumbers(*row.sensitivity, 0, 100);
    FillNumbers(*row.timer, 0, 300);
    FillNumbers(*row.threshold, 0, 100);
    // Full image size leaves nothing to type.
    connect(row.fullImage, &SkinButton::clicked, this, [edges = row.edges] {
        for (QLineEdit* edge : edges)
            edge->clear();
    });
    return row;
}

void MotionPage::Fill(const MotionSettings& block)
{
    SetPageEnabled(block.enabled);
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        WindowRow& row = m_windows[i];
        const MotionRect& window = block.window[i];
        const std::array<int, 4> edges{window.startX, window.startY, window.endX, window.endY};
        for (std::size_t edge = 0; edge < edges.size(); ++edge)
            row.edges[edge]->setText(QString::number(edges[edge]));
        row.on->setChecked(block.regionEnabled[i]);
        // A windowType that matches none of the three leaves every radio clear, and Collect then
        // reads it back as keep current.
        row.fullImage->setChecked(block.windowType[i] == kWindowFullImage);
        row.coordinate->setChecked(block.windowType[i] == kWindowCoordinate);
        row.keepCurrent->setChecked(block.windowType[i] == kWindowKeepCurrent);
        SelectIndex(*row.sensitivity, block.sensitivity[i]);
        SelectIndex(*row.timer, block.timer[i]);
        SelectIndex(*row.threshold, block.threshold[i]);
    }
    m_master->setChecked(MasterBoxState(block.regionEnabled));
    m_pirOn->setChecked(block.pirEnabled);
    SelectIndex(*m_pirSensitivity, block.pirSensitivity);
    SelectIndex(*m_pirTimer, block.pirTimer);
}

void MotionPage::LayOut()
{
    // Each column starts after the previous one's widest part; a language may push a column further.
    std::array<int, 5> widths{};
    widths[0] = std::max(m_master->width(), m_windows[0].on->width());
    // Column 1 needs room for the 20-pixel indent, four edits and the separators, or for its
    // widest radio or PIR box if that is wider.
    widths[1] = 20 + 4 * kEdgeWidth;
    for (QLabel* separator : m_windows[0].separators)
        widths[1] += separator->width() + 8;
    for (const WindowRow& row : m_windows)
        widths[1] = std::max({widths[1], row.fullImage->width(), row.keepCurrent->width(), m_pirOn->width()});
    widths[2] = widths[3] = widths[4] = kComboWidth;
    std::array<int, 5> x{};
    int next = kLeft;
    for (std::size_t column = 0; column < x.size(); ++column) {
        // Each column first moves right by its language layout number. Column 0 starts at kLeft
        // plus layout number 628.
        next += static_cast<int>(LayoutNumber(kFirstColumnLayout + static_cast<int>(column)));
        x[column] = next;
        widths[column] = std::max(widths[column], m_columnHeadings[column]->width());
        next += widths[column] + kColumnGap;
    }

    m_heading->move(kLeft, 0);
    // The help button lines up with the right edge of the last column.
    PlaceControl(m_help, x[4] + widths[4] - m_help->width(), 0);
    int y = kRowPitch + 2;
    for (std::size_t column = 0; column < x.size(); ++column)
        PlaceLabel(m_columnHeadings[column], x[column], y);
    y += kRowPitch - 4;
    PlaceControl(m_master, x[0], y);
    y += kRowPitch;
    for (const WindowRow& row : m_windows) {
        // A window spans three radio rows: full image on top, coordinates in the middle, keep
        // current at the bottom. The other controls line up with the middle row.
        const int middle = y + kRadioPitch;
        PlaceControl(row.on, x[0], middle);
        PlaceControl(row.fullImage, x[1], y);
        PlaceControl(row.coordinate, x[1], middle);
        int edgeX = x[1] + 20;
        for (std::size_t edge = 0; edge < row.edges.size(); ++edge) {
            PlaceControl(row.edges[edge], edgeX, middle);
            edgeX += kEdgeWidth + 4;
            if (edge < row.separators.size()) {
                PlaceLabel(row.separators[edge], edgeX, middle);
                edgeX += row.separators[edge]->width() + 4;
            }
        }
        PlaceControl(row.keepCurrent, x[1], middle + kRadioPitch);
        PlaceControl(row.sensitivity, x[2], middle);
        PlaceControl(row.timer, x[3], middle);
        PlaceControl(row.threshold, x[4], middle);
        // Each window takes 72 + 6 = 78 pixels.
        y += kWindowPitch + 6;
    }
    m_pirHeading->move(kLeft, y);
    y += kRowPitch;
    PlaceControl(m_pirOn, x[1], y);
    PlaceControl(m_pirSensitivity, x[2], y);
    PlaceControl(m_pirTimer, x[3], y);
}

void MotionPage::ShowHelp()
{
    std::vector<HelpBox::Entry> entries;
    for (const int text : kHelpTexts)
        entries.push_back({text, {}, {}});
    // The last entry has no text id. It is a picture of the given size drawn by
    // DrawMotionHelpPicture.
    entries.push_back({0, MotionHelpPictureSize(), &DrawMotionHelpPicture});
    // The help box is modal and parented to the page's top-level window.
    HelpBox help(kHelpTitle, std::move(entries), window());
    help.exec();
}

void MotionPage::Collect(MotionSettings& block) const
{
    block.enabled = PageEnabled();
    for (std::size_t i = 0; i < m_windows.size(); ++i) {
        const WindowRow& row = m_windows[i];
        block.regionEnabled[i] = row.on->isChecked();
        block.sensitivity[i] = ShownNumber(*row.sensitivity);
        block.timer[i] = ShownNumber(*row.timer);
        block.threshold[i] = ShownNumber(*row.threshold);
        // An empty edit is 0.
        block.window[i] = {row.edges[0]->text().toInt(), row.edges[1]->text().toInt(),
                           row.edges[2]->text().toInt(), row.edges[3]->text().toInt()};
        // The full-image radio wins, then the coordinate radio. With neither checked, the window
        // is keep current.
        block.windowType[i] = row.fullImage->isChecked()    ? kWindowFullImage
                              : row.coordinate->isChecked() ? kWindowCoordinate
                                                            : kWindowKeepCurrent;
    }
    block.pirEnabled = m_pirOn->isChecked();
    block.pirSensitivity = ShownNumber(*m_pirSensitivity);
    block.pirTimer = ShownNumber(*m_pirTimer);
}

} // namespace quillon
