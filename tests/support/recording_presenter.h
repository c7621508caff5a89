// Test stand-in for the modal boxes: records every box instead of showing it.
#pragma once

#include "widgets/message_presenter.h"

#include <QList>
#include <QString>

struct ShownBox
{
    QString caption;
    QString text;
    bool operator==(const ShownBox &other) const = default;
};

class RecordingPresenter : public MessagePresenter
{
public:
    void showError(const QString &caption, const QString &text) override
    {
        boxes.append({caption, text});
    }

    QStringList texts() const
    {
        QStringList all;
        for (const ShownBox &box : boxes)
            all.append(box.text);
        return all;
    }

    QList<ShownBox> boxes;
};
