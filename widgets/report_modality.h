// Keeps the windows from taking input while a failure report stands, but leaves the way out of
// the program open: the console's menu (its "Sair") and the windows' own close, which the
// window system delivers as a close event, not as input.
#pragma once

#include <QObject>

class ReportModality : public QObject
{
public:
    // Holds input back from construction to destruction; nested reports each hold their own.
    ReportModality();
    ~ReportModality() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
};
