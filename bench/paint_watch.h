// Notes, on the user-interface thread, when a widget is painted in the state a measurement waits
// for (a radio item selected, a button drawn released after its click was handled). A probe on
// another thread takes the window's damage as the answer only once this has been seen, so damage
// from an earlier frame cannot pass for it.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>

#include <atomic>
#include <functional>

class PaintWatch : public QObject
{
public:
    PaintWatch(QWidget *widget, std::function<bool()> awaited) : awaited_(std::move(awaited))
    {
        widget->installEventFilter(this);
    }

    // Cleared by the probe before each measurement; set by the first paint in the awaited state.
    std::atomic<bool> seen{false};

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && awaited_())
            seen = true;
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<bool()> awaited_;
};
