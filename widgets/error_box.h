// The box the program shows itself when a link cannot be opened.
#pragma once

#include "widgets/message_presenter.h"

#include <QString>

inline const QString ErrorBoxCaption = QStringLiteral("Revedar U/D Evar-Uzizid");

inline void showErrorBox(MessagePresenter &presenter, const QString &text)
{
    presenter.showError(ErrorBoxCaption, text);
}
