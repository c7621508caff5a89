// A raised panel that reports double-clicks on its own bare surface, not on its child controls,
// together with the keyboard modifiers held when that input event was generated.
#pragma once

#include "widgets/raised_panel.h"

class SurfacePanel : public RaisedPanel
{
    Q_OBJECT

public:
    explicit SurfacePanel(QWidget *parent = nullptr);

signals:
    void surfaceDoubleClicked(Qt::KeyboardModifiers modifiers);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
};
