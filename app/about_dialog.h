// The About dialog: what the program is for, its version and who makes it.
#pragma once

#include <QDialog>

class QPushButton;

class AboutDialog : public QDialog
{
    Q_OBJECT

public:
    AboutDialog();

    static inline const QString CopyrightLine = QStringLiteral("Copyright © 2026 Velmora");
    static inline const QString WebAddress = QStringLiteral("www.velmora.example");

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createLabels();

    QPushButton *closeButton_;
};
