// What the two caption checks share (offscreen with the fonts a Linux desktop has, and under Wine
// with Windows' own): the program's windows shown one at a time with each page in front, the
// captions each control shows with the room it gives them, and the message naming a caption that
// does not fit. How far a caption's letters reach is each check's own.
#pragma once

#include "tests/support/recording_presenter.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class Application;
class QWidget;

namespace CaptionFixture {

// A caption as its control lays it out, in the control's own coordinates.
struct Caption
{
    QString text;                      // as shown: no mnemonic marks
    QRect room;                        // where its letters must stay
    QRect drawnIn;                     // the rectangle the control draws it in, aligned there
    Qt::Alignment alignment;           // how it is placed there
    std::optional<QPoint> origin = {}; // or the baseline's start, where the control draws it so
};

// A caption's text as its control shows it: "&&" is an ampersand, a lone "&" marks a mnemonic.
QString shownText(QString text);

// The captions a control shows (a tab bar one per page); none for a word-wrapped label, whose
// text flows to its size.
QList<Caption> captionsOf(QWidget *control);

// How far a caption's letters reach and the room they have, in the same coordinates and unit.
struct Reach
{
    QRect letters;
    QRect room;
};
using Measure = std::function<Reach(const QWidget &control, const Caption &caption)>;

// Of the controls the window shows now, the captions whose letters leave their room, and the tab
// bars that would have to scroll to show every tab; `unit` names what Measure counts in.
QStringList cutCaptions(const QWidget &window, const Measure &measure, const QString &unit);

// What names a caption that does not fit: its window, its control, its text, and where its
// letters reach against its room, on whichever axis they leave it.
QString cutMessage(const QWidget &window, const QWidget &control, const QString &text,
                   const Reach &reach, const QString &unit);

// The program's three windows, made once as the program makes them, with a recorder for the boxes.
class ProgramWindows
{
public:
    ProgramWindows();
    ~ProgramWindows();

    Application &application() { return *app_; }

    // A test's rows, one per window: the column "window" holds its name.
    static void addRows();
    // The window of that name, shown and exposed; nullptr when it does not come up.
    QWidget *show(const QString &name) const;

    // Puts each of the window's pages in front in turn (a window without pages: once), as the
    // user would see them, and gathers what `check` finds there without repeats; leaves the first
    // page in front.
    static QStringList onEachPage(QWidget &window,
                                  const std::function<QStringList(int page)> &check);

private:
    RecordingPresenter presenter_;
    std::unique_ptr<Application> app_;
};

} // namespace CaptionFixture
