#pragma once
// The About box: the application's picture, its version line, and where this user's settings
// file and search lists are (selectable, so they can be copied into a file manager).
#include "controls/SkinDialog.h"

class QLabel;

namespace quillon {

class AboutBox final : public SkinDialog
{
    Q_OBJECT
public:
    explicit AboutBox(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // A caption and its path on one line, from the top of the line; returns the line's width.
    int PlaceLocationLine(int captionId, const QString& path, int top, int captionWidth);

    QString m_text;
};

} // namespace quillon
