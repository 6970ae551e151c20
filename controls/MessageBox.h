#pragma once
// The skinned message box in its three styles: a warning with OK, a question with OK and
// Cancel, and the wait box, which has no buttons and no close box and shows an animation
// until its owner finishes it.
#include "controls/SkinDialog.h"

#include <QTimer>

namespace quillon {

class SkinButton;

class MessageBox final : public SkinDialog
{
    Q_OBJECT
public:
    enum class Style
    {
        Warning,
        Question,
        Wait
    };

    // textId 0 gives a box without text; titleId 0 an empty title.
    MessageBox(int textId, int titleId, Style style, QWidget* parent = nullptr);
    MessageBox(const QString& text, const QString& title, Style style, QWidget* parent = nullptr);

    // Closes a wait box (the only way it closes): its animation stops first.
    void Finish();

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QRect TextArea() const;

    const Style m_style;
    QString m_text;
    SkinButton* m_ok;
    SkinButton* m_cancel;
    QTimer m_animation;
    int m_frame = 0;
    bool m_finishing = false;
};

// The warning box: the text of the string id, titled "Warning".
int ShowWarning(int textId, QWidget* parent);
// The warning box with a text of its own (a message the catalogue has no string for).
int ShowWarning(const QString& text, QWidget* parent);

} // namespace quillon
