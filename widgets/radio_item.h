// One item of a radio group. Its round indicator takes its colours from the palette (a ring
// between the face and the text colour, the base inside, the text colour's dot), so it reads in
// a dark scheme as in a light one; styles that draw through the platform's theme engine keep
// their own indicator.
#pragma once

#include <QRadioButton>

class RadioItem : public QRadioButton
{
    Q_OBJECT

public:
    explicit RadioItem(const QString &text, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void paintIndicator(QPainter &painter, const QStyleOptionButton &option) const;
};
