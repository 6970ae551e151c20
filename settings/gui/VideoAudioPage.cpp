/*
 * Shows and collects the Video / Audio block. Each stream gets a column of eight combos, with mode
 * and audio radios and sensitivity and volume combos alongside. The constructor fills the entries,
 * loads the block, runs ApplySingle and then ApplyDual when dual streaming is stored, and wires
 * the signals. Encoder lists are rebuilt whenever the mode or an encoder changes, so in Dual mode
 * each column offers only what EncoderListBesides allows next to the other column's choice.
 * EnableRows then sets each row's enabled state from StreamRowsEnabled. Collect reads everything
 * back, including a disabled stream 2 column.
 */
#include "settings/gui/VideoAudioPage.h"

#include "app/StringCatalogue.h"
#include "controls/QtText.h"
#include "controls/SkinButton.h"
#include "controls/SkinComboBox.h"
#include "settings/VideoAudioPage.h"

#include <QLabel>

namespace quillon {
namespace {

constexpr int kEnableBoxId = 1086;
constexpr int kSingleId = 1087;
constexpr int kDualId = 1088;
constexpr int kAudioOnId = 1105;
constexpr int kAudioOffId = 1106;
constexpr int kModeGroup = 2;
constexpr int kAudioGroup = 3;
constexpr int kFirstStream1Id = 1089; // stream 1 takes the odd ids 1089..1103, stream 2 the even ones
constexpr int kPageHeading = 593;
constexpr int kStreamHeading = 579;
constexpr int kStream1Heading = 580;
constexpr int kModeRow = 578;
constexpr int kFirstStreamRow = 582; // "Video Encoder" .. "Video GOP"
constexpr int kAudioStateRow = 590;
constexpr int kSensitivityRow = 591;
constexpr int kVolumeRow = 592;
constexpr int kResolutionText = 1198;
constexpr int kFrameRateText = 1191;
constexpr int kBitrateModeText = 1196;
constexpr int kSensitivityText = 1228;
constexpr int kColumnLayout = 626;
constexpr int kStream2Layout = 627;
constexpr int kColumnWidth = 110;
constexpr int kColumnGap = 18;
constexpr int kLabelGap = 14;
constexpr int kRadioGap = 24;

} // namespace

VideoAudioPage::VideoAudioPage(const VideoAudioSettings& block, SkinDialog& dialog, QWidget* parent)
    : SettingsPage(kEnableBoxId, dialog, parent), m_single(AddRadio(kSingleId, kModeGroup)),
      m_dual(AddRadio(kDualId, kModeGroup)), m_audioOn(AddRadio(kAudioOnId, kAudioGroup)),
      m_audioOff(AddRadio(kAudioOffId, kAudioGroup)), m_stream1(MakeColumn(kFirstStream1Id)),
      m_stream2(MakeColumn(kFirstStream1Id + 1)), m_sensitivity(AddCombo(kColumnWidth)),
      m_volume(AddCombo(kColumnWidth))
{
    // The order matches m_headings; kStream1Heading + 1 is Stream2's heading.
    m_headings = {AddLabel(kPageHeading, true), AddLabel(kStreamHeading, true), AddLabel(kStream1Heading),
                  AddLabel(kStream1Heading + 1)};
    // The twelve row labels (mode, eight stream rows, audio state, sensitivity, volume) must stay
    // in the order LayOut consumes them with its running index.
    m_rowLabels.push_back(AddLabel(kModeRow));
    for (int row = 0; row < 8; ++row)
        m_rowLabels.push_back(AddLabel(kFirstStreamRow + row));
    for (int row : {kAudioStateRow, kSensitivityRow, kVolumeRow})
        m_rowLabels.push_back(AddLabel(row));
    // Two entries carrying 0 and 1.
    FillTexts(*m_sensitivity, kSensitivityText, 2, 0);
    // Entry index equals the volume, so block.audioOutVolume selects directly. A value outside
    // 0..100 shows none, and Collect then stores 0.
    FillNumbers(*m_volume, 0, 100);

    SetPageEnabled(block.enabled);
    m_audioOn->setChecked(block.audioEnabled);
    m_audioOff->setChecked(!block.audioEnabled);
    m_single->setChecked(!block.dualStream);
    m_dual->setChecked(block.dualStream);
    FillColumn(m_stream1, block.stream1);
    FillColumn(m_stream2, block.stream2);
    SelectIndex(*m_sensitivity, SensitivityIndex(block.audioInSensitivity));
    SelectIndex(*m_volume, block.audioOutVolume);
    // ApplySingle always runs first: it disables stream 2's column and gives stream 1 the full
    // encoder list. ApplyDual then re-enables stream 2 and narrows both lists.
    ApplySingle();
    if (block.dualStream)
        ApplyDual();

    connect(m_single, &SkinButton::clicked, this, &VideoAudioPage::ApplySingle);
    connect(m_dual, &SkinButton::clicked, this, &VideoAudioPage::ApplyDual);
    for (Column* column : {&m_stream1, &m_stream2}) {
        // The captured pointers are to members, so they live as long as the page. activated fires
        // only on a user's choice, so the rebuilds' own setCurrentText calls do not re-enter these
        // slots.
        connect(column->encoder, &SkinComboBox::activated, this, [this, column] { EncoderChosen(*column); });
        connect(column->bitrateMode, &SkinComboBox::activated, this, [this, column] { EnableRows(*column); });
        connect(column->maxBitrate, &SkinComboBox::activated, this, [this, column] { EnableRows(*column); });
    }
    LayOut();
}

VideoAudioPage::Column VideoAudioPage::MakeColumn(int firstId)
{
    Column column;
    int id = firstId;
    for (SkinComboBox** combo : {&column.encoder, &column.resolution, &column.frameRate, &column.bitrateMode,
                                 &column.maxBitrate, &column.bitrate, &column.quality, &column.gop}) {
        *combo = AddCombo(kColumnWidth);
        (*combo)->setObjectName(QString::number(id));
        // Ids step by two: stream 1's combos are named 1089, 1091 .. 1103 and stream 2's 1090 ..
        // 1104.
        id += 2;
    }
    FillTexts(*column.resolution, kResolutionText, kResolutionCount, 0);
    FillTexts(*column.frameRate, kFrameRateText, kFrameRateCount, 0);
    FillTexts(*column.bitrateMode, kBitrateModeText, 2, kBitrateConstant);
    FillTexts(*column.maxBitrate, MaxBitrateList());
    FillTexts(*column.bitrate, BitrateList());
    // Quality and GOP start at 1, so entry index is value - 1, which is why FillColumn subtracts
    // 1.
    FillNumbers(*column.quality, 1, kMaxQuality);
    FillNumbers(*column.gop, 1, kMaxGop);
    return column;
}

void VideoAudioPage::FillColumn(Column& column, const StreamSettings& stream)
{
    // The encoder list holds only the stored encoder until the streaming mode rebuilds it.
    column.encoder->addItem(ToQString(stream.encoder));
    // Selecting the single entry lets RebuildEncoders read it as the previous choice.
    column.encoder->setCurrentIndex(0);
    SelectIndex(*column.resolution, stream.resolution);
    SelectIndex(*column.frameRate, stream.frameRate);
    SelectIndex(*column.bitrateMode, InitialBitrateMode(stream.quality));
    // A shown quality of 3 selects index 2. A shown value of 0 gives -1, which selects nothing.
    SelectIndex(*column.quality, InitialQualityShown(stream.quality) - 1);
    SelectIndex(*column.gop, stream.gop - 1);
    // A value with no matching entry leaves nothing selected.
    SelectIndex(*column.maxBitrate, MaxBitrateIndex(stream.maxBitrate).value_or(-1));
    SelectIndex(*column.bitrate, EntryBeginningWith(BitrateList(), stream.bitrate).value_or(-1));
}

void VideoAudioPage::EnableRows(Column& column)
{
    // Works from the current selections, so it must run after the encoder, mode and maximum are
    // set.
    const StreamRows rows =
        StreamRowsEnabled(ToUtf8(column.encoder->currentText()), column.bitrateMode->currentIndex(),
                          column.maxBitrate->currentIndex());
    column.bitrateMode->setEnabled(rows.bitrateMode);
    column.maxBitrate->setEnabled(rows.maxBitrate);
    column.bitrate->setEnabled(rows.bitrate);
    column.quality->setEnabled(rows.quality);
    column.gop->setEnabled(rows.gop);
}

void VideoAudioPage::RebuildEncoders(Column& column, const std::vector<std::string>& list)
{
    // Read before clear(), which empties the current text.
    const std::string previous = ToUtf8(column.encoder->currentText());
    column.encoder->clear();
    FillTexts(*column.encoder, list);
    column.encoder->setCurrentText(ToQString(SelectAgain(list, previous)));
}

void VideoAudioPage::ApplySingle()
{
    // The combos keep their selections while disabled, and Collect still reads them.
    for (SkinComboBox* combo : m_stream2.All())
        combo->setEnabled(false);
    RebuildEncoders(m_stream1, FullEncoderList());
    EnableRows(m_stream1);
}

void VideoAudioPage::ApplyDual()
{
    // Only the first three rows are enabled here; EnableRows decides the other five.
    for (SkinComboBox* combo : {m_stream2.encoder, m_stream2.resolution, m_stream2.frameRate})
        combo->setEnabled(true);
    // Stream 1 is rebuilt against stream 2's encoder first. Stream 2 is then rebuilt against
    // stream 1's possibly changed choice.
    RebuildEncoders(m_stream1, EncoderListBesides(ToUtf8(m_stream2.encoder->currentText())));
    RebuildEncoders(m_stream2, EncoderListBesides(ToUtf8(m_stream1.encoder->currentText())));
    EnableRows(m_stream2);
}

void VideoAudioPage::EncoderChosen(Column& changed)
{
    // In Single mode only the changed column's rows are updated.
    if (m_dual->isChecked()) {
        Column& other = Other(changed);
        // The other column is narrowed first. The changed one is then rebuilt against the other's
        // resulting choice.
        RebuildEncoders(other, EncoderListBesides(ToUtf8(changed.encoder->currentText())));
        RebuildEncoders(changed, EncoderListBesides(ToUtf8(other.encoder->currentText())));
    }
    EnableRows(changed);
}

void VideoAudioPage::LayOut()
{
    // With a widest label of 100, controlX = 12 + 100 + 14 + the layout number, and stream2X =
    // controlX + 128 + its own layout number.
    const int controlX =
        kLeft + WidestLabel(m_rowLabels) + kLabelGap + static_cast<int>(LayoutNumber(kColumnLayout));
    const int stream2X =
        controlX + kColumnWidth + kColumnGap + static_cast<int>(LayoutNumber(kStream2Layout));
    int y = 0;
    m_headings[0]->move(kLeft, y);
    y += kRowPitch;
    std::size_t label = 0;
    // Each call consumes the next row label. The second radio goes to stream 2's column unless the
    // first radio reaches past it, in which case it goes 24 beyond the first radio.
    const auto radios = [&](SkinButton* first, SkinButton* second) {
        PlaceLabel(m_rowLabels[label++], kLeft, y);
        PlaceControl(first, controlX, y);
        PlaceControl(second, std::max(stream2X, controlX + first->width() + kRadioGap), y);
        y += kRowPitch;
    };
    radios(m_single, m_dual);
    y += 4;
    PlaceLabel(m_headings[1], kLeft, y);
    PlaceLabel(m_headings[2], controlX, y);
    PlaceLabel(m_headings[3], stream2X, y);
    y += kRowPitch;
    // row indexes both the label and All(), matching the order the stream row labels were added
    // in.
    for (std::size_t row = 0; row < 8; ++row) {
        PlaceLabel(m_rowLabels[label++], kLeft, y);
        PlaceControl(m_stream1.All()[row], controlX, y);
        PlaceControl(m_stream2.All()[row], stream2X, y);
        y += kRowPitch;
    }
    y += 8;
    radios(m_audioOn, m_audioOff);
    for (SkinComboBox* combo : {m_sensitivity, m_volume}) {
        PlaceLabel(m_rowLabels[label++], kLeft, y);
        PlaceControl(combo, controlX, y);
        y += kRowPitch;
    }
}

void VideoAudioPage::Collect(VideoAudioSettings& block) const
{
    for (const auto& [column, stream] :
         {std::pair{&m_stream1, &block.stream1}, std::pair{&m_stream2, &block.stream2}}) {
        stream->encoder = ToUtf8(column->encoder->currentText());
        // The max bitrate is stored from its index in MaxBitrateList.
        stream->maxBitrate = CollectMaxBitrate(column->maxBitrate->currentIndex(), MaxBitrateList());
        stream->bitrate = ToUtf8(column->bitrate->currentText());
        stream->resolution = column->resolution->currentIndex();
        stream->frameRate = column->frameRate->currentIndex();
        // Whether the quality row is enabled is passed along with the shown number.
        stream->quality = CollectQuality(column->quality->isEnabled(), ShownNumber(*column->quality));
        // A GOP with nothing selected is stored as 0.
        stream->gop = ShownNumber(*column->gop);
    }
    block.audioInSensitivity = CollectSensitivity(m_sensitivity->currentIndex());
    block.enabled = PageEnabled();
    block.audioEnabled = m_audioOn->isChecked();
    block.dualStream = m_dual->isChecked();
    block.audioOutVolume = ShownNumber(*m_volume);
}

} // namespace quillon
