// An etched line along one edge of its rectangle, as the windows use to separate groups.
#pragma once

#include <QWidget>

class Bevel : public QWidget
{
    Q_OBJECT

public:
    enum class Edge
    {
        Top,
        Bottom
    };

    explicit Bevel(Edge edge, QWidget *parent = nullptr);

    Edge edge() const { return edge_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Edge edge_;
};
