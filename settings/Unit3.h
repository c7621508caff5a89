// The settings window: the board's own network settings over a USB/serial port.
#pragma once

#include "event_guard.h"
#include "message_presenter.h"

#include <QWidget>

class TForm3 : public QWidget
{
    Q_OBJECT

public:
    TForm3(EventGuard &guard, MessagePresenter &presenter);

private:
    EventGuard &guard_;
    MessagePresenter &presenter_;
};
