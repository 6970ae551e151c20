#pragma once
// A button that shows only a picture (the About button); its accessible name is its own.
#include <QAbstractButton>
#include <functional>

namespace quillon {

class PictureButton final : public QAbstractButton
{
    Q_OBJECT
public:
    using Painter = std::function<void(QPainter&, const QRectF&)>;
    PictureButton(Painter picture, const QString& accessibleName, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    Painter m_picture;
    bool m_hover = false;
};

} // namespace quillon
