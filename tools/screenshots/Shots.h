#pragma once
// What the picture programs share: a pause that keeps the event loop turning, and the folder
// the pictures go to, with a box drawn over the window where it would pop up.
#include <QDir>
#include <QEventLoop>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <iostream>

namespace quillon {

inline void Pause(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

class Shots
{
public:
    explicit Shots(QString folder) : m_folder(std::move(folder)) {}

    void Save(const QPixmap& picture, const QString& name)
    {
        const QString path = m_folder + QLatin1Char('/') + name;
        if (!picture.save(path)) {
            std::cerr << "screenshots: could not write " << path.toStdString() << '\n';
            m_failed = true;
            return;
        }
        std::cout << path.toStdString() << '\n';
    }
    // A box drawn over the window where it would pop up, in a plain frame with its title
    // (the offscreen platform has no window manager to draw one).
    void SaveOver(QWidget& window, QWidget& box, const QString& name) { Save(Over(window.grab(), box), name); }
    // The same drawing on a picture, for a box over a box.
    static QPixmap Over(QPixmap picture, QWidget& box)
    {
        const QPixmap boxPicture = box.grab();
        constexpr int kTitleBar = 24;
        const QRect client((picture.width() - boxPicture.width()) / 2,
                           (picture.height() - boxPicture.height() + kTitleBar) / 2, boxPicture.width(),
                           boxPicture.height());
        QPainter painter(&picture);
        const QRect frame = client.adjusted(-1, -kTitleBar, 1, 1);
        painter.fillRect(frame, QColor(96, 110, 126));
        painter.setPen(Qt::white);
        painter.setFont(box.font());
        painter.drawText(frame.adjusted(8, 0, -8, 0).topLeft() + QPoint(0, 16), box.windowTitle());
        painter.drawPixmap(client.topLeft(), boxPicture);
        painter.end();
        return picture;
    }
    bool Failed() const { return m_failed; }

private:
    QString m_folder;
    bool m_failed = false;
};

} // namespace quillon
