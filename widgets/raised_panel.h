// A raised panel of the windows: a one-pixel light edge at the top and left, a shadow edge at
// the bottom and right, in the palette's colours and sharp at any scale factor.
#pragma once

#include <QFrame>

class RaisedPanel : public QFrame
{
    Q_OBJECT

public:
    explicit RaisedPanel(QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};
