// The completion scripts of a program for bash and zsh, written from its shell model.
#pragma once

#include "tools/table_texts/shell_model.h"

#include <QString>

namespace TableTexts {

QString bashCompletion(const ShellModel &model);
QString zshCompletion(const ShellModel &model);

} // namespace TableTexts
