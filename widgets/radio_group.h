// A captioned group of radio items laid out in columns, whose selection is an item index.
//
// The index is the only store of what the group shows: -1 means no item selected, which a reply
// from the board can cause. Items are spread over the group's client area column by column.
#pragma once

#include <QGroupBox>
#include <QList>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

class RadioGroup : public QGroupBox
{
    Q_OBJECT

public:
    RadioGroup(const QString &caption, const QStringList &items, int columns,
               QWidget *parent = nullptr);

    int itemIndex() const;
    // Any value below 0 clears the selection; a value past the last item is ignored.
    void setItemIndex(int index);

    int count() const { return static_cast<int>(buttons_.size()); }
    int columns() const { return columns_; }
    QStringList items() const;
    const QList<QRadioButton *> &buttons() const { return buttons_; }
    // Where the caption's baseline starts: 8 pixels in, on the font's ascent, or lower where the
    // caption's letters ink above it (a face that reports less ascent than its accents take, as
    // Wine's Tahoma does at a display scale other than 100 %), so no accent is cut by the top edge.
    QPoint captionOrigin() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void arrangeButtons();
    void updateTabStop();

    int columns_;
    QButtonGroup *group_;
    QList<QRadioButton *> buttons_;
};
