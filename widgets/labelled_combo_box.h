// A drop-down list that a screen reader knows by its label, as every other field, and whose
// current entry is its value. The toolkit's own interface for lists names a list after its
// current entry on Linux (a screen reader then says "COM1" where it should say which list).
#pragma once

#include <QComboBox>

class LabelledComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit LabelledComboBox(QWidget *parent = nullptr);
};
