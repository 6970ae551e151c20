#pragma once
// The "Video / Audio" page: single or dual streaming, each stream's encoder and rates in a
// column of its own (stream 2's column disabled in Single mode), and the audio settings. The
// rows a column may edit and the encoders two streams may share are the core's rules.
#include "settings/VideoAudioSettings.h"
#include "settings/gui/SettingsPage.h"

#include <array>
#include <string>
#include <vector>

namespace quillon {

class VideoAudioPage final : public SettingsPage
{
    Q_OBJECT
public:
    // One stream's column, top to bottom.
    struct Column
    {
        SkinComboBox* encoder = nullptr;
        SkinComboBox* resolution = nullptr;
        SkinComboBox* frameRate = nullptr;
        SkinComboBox* bitrateMode = nullptr;
        SkinComboBox* maxBitrate = nullptr;
        SkinComboBox* bitrate = nullptr;
        SkinComboBox* quality = nullptr;
        SkinComboBox* gop = nullptr;

        std::array<SkinComboBox*, 8> All() const
        {
            return {encoder, resolution, frameRate, bitrateMode, maxBitrate, bitrate, quality, gop};
        }
    };

    VideoAudioPage(const VideoAudioSettings& block, SkinDialog& dialog, QWidget* parent);

    void Collect(VideoAudioSettings& block) const;

    const Column& Stream(int index) const { return index == 0 ? m_stream1 : m_stream2; }
    SkinButton* SingleRadio() const { return m_single; }
    SkinButton* DualRadio() const { return m_dual; }

private:
    Column MakeColumn(int firstId);
    void FillColumn(Column& column, const StreamSettings& stream);
    void LayOut();
    // The rows of a column its encoder, bit-rate mode and maximum allow.
    void EnableRows(Column& column);
    void RebuildEncoders(Column& column, const std::vector<std::string>& list);
    void ApplySingle();
    void ApplyDual();
    void EncoderChosen(Column& changed);
    Column& Other(const Column& column) { return &column == &m_stream1 ? m_stream2 : m_stream1; }

    SkinButton* m_single;
    SkinButton* m_dual;
    SkinButton* m_audioOn;
    SkinButton* m_audioOff;
    Column m_stream1;
    Column m_stream2;
    SkinComboBox* m_sensitivity;
    SkinComboBox* m_volume;
    std::vector<QLabel*> m_rowLabels;
    std::array<QLabel*, 4> m_headings{}; // the page, the stream settings, Stream1, Stream2
};

} // namespace quillon
