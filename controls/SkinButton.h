#pragma once
// The skinned button: a push button (also one segment of a joined bar), a radio or check
// button with its mark left of the text, or a tab. An empty caption shows the text of the
// string whose id is the button's control id, in the language current when it is reskinned.
#include "controls/SkinPictures.h"

#include <QAbstractButton>

namespace quillon {

class SkinButton final : public QAbstractButton
{
    Q_OBJECT
public:
    enum class Kind { Push, Radio, Check, Tab };

    SkinButton(int controlId, Kind kind, QWidget* parent = nullptr);

    int ControlId() const { return m_controlId; }
    // The push size, or the height a radio, check or tab button takes at least.
    void Configure(int width, int height, skin::BarSegment segment = skin::BarSegment::Single);
    // Loads the caption again (after a language change) and resizes by kind.
    void Reskin();
    // The group of the radio rule: clicking a radio button unchecks the others of its group.
    void SetGroup(int group) { m_group = group; }
    int Group() const { return m_group; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    skin::FaceState State() const;
    QColor TextColour(skin::FaceState state) const;

    const int m_controlId;
    const Kind m_kind;
    int m_width = 109;
    int m_height = 26;
    int m_group = 0;
    bool m_hover = false;
    skin::BarSegment m_segment = skin::BarSegment::Single;
};

} // namespace quillon
