#pragma once
// The user-interface thread of the window: a call from a worker is queued to it and the
// worker waits, so it goes on only after the list has applied the call; a call
// made on that thread runs at once. Whatever waits on that thread must keep its event
// loop turning (a wait box, a local loop), or a worker's call would wait forever.
#include "app/UiThread.h"

#include <QObject>

namespace quillon {

class WidgetUiThread final : public QObject, public UiThread
{
    Q_OBJECT
public:
    using QObject::QObject;
    void Send(std::function<void()> call) override;
};

} // namespace quillon
