// One row of a plan as its cells are read, whether from CSV or JSON: each cell checked as it
// comes, and the row checked whole at the end, every refusal naming where it is.
#pragma once

#include "tools/boardctl/plan/board_plan.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

namespace BoardCtl {

// A column (or key) that names a parameter by its address ("01" is parameter 1), or a setting
// by its code in any case.
bool isParameterColumn(const QString &name);
bool isSettingColumn(const QString &name);

// The words of a verify or record text.
QStringList words(const QString &text);

// Fills one board's plan from its cells and tells what is wrong with them, naming the row.
// Every text is taken whole: a control character anywhere refuses it before any trimming, so a
// line end cannot ride on a value that looks right, and a key given twice under any spelling
// ("1" and "01", "li" and "LI") is refused rather than one value silently winning.
class RowBuilder
{
public:
    RowBuilder(int place, bool json);

    bool setName(const QString &name);
    bool setSerial(const QString &raw);
    bool setTcp(const QString &raw);
    bool addSetting(const QString &code, const QString &raw);
    bool addParameter(const QString &address, const QString &raw);
    // yes or no; nothing given is no.
    bool setRestart(const QString &raw);
    bool setVerify(const QStringList &words);
    bool addRecord(const QStringList &words);

    // fixtureLinks: the run gives every row its links, so a row may name none.
    std::optional<BoardPlan> finish(QString *error, bool fixtureLinks);

    QString error() const { return plan_.where() + QStringLiteral(": ") + error_; }
    // The message of a cell: its line, and its column by number and as the header names it.
    QString errorIn(qsizetype column, const QString &header) const;

    bool checkText(const QString &what, const QString &text);

private:
    bool refuse(const QString &message);
    // The key by which the board knows it, spelt as the plan spelt it, for the message.
    bool once(QMap<QString, QString> &seen, const QString &key, const QString &spelling);
    bool addCheck(const QString &word);
    bool checkLinks();

    BoardRow plan_;
    QString error_;
    QMap<QString, QString> setKeys_;   // what the row sets, by the board's key
    QMap<QString, QString> checkKeys_; // what it checks
};

} // namespace BoardCtl
