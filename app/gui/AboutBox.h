#pragma once
// The About box: the application's picture and its version line.
#include "controls/SkinDialog.h"

namespace quillon {

class AboutBox final : public SkinDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
};

} // namespace quillon
