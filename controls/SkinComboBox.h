#pragma once
// The skinned drop-down list: its text 5 pixels from the left in a one-pixel frame, an
// arrow that lights up under the mouse, list items on light grey and the selected one blue.
#include <QComboBox>

namespace quillon {

class SkinComboBox final : public QComboBox
{
    Q_OBJECT
public:
    explicit SkinComboBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    bool m_hover = false;
};

} // namespace quillon
