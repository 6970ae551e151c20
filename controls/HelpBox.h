#pragma once
// A fixed help text, optionally with a picture, behind a page's "?" button.
#include "controls/SkinDialog.h"

#include <functional>
#include <vector>

namespace quillon {

class HelpBox final : public SkinDialog
{
    Q_OBJECT
public:
    // A text (the string id) or a picture drawn at its size by `draw`.
    struct Entry
    {
        int textId = 0;
        QSize pictureSize;
        std::function<void(QPainter&, const QRectF&)> draw;
    };

    HelpBox(int titleId, std::vector<Entry> entries, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::vector<Entry> m_entries;
};

} // namespace quillon
