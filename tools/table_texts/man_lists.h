// The lists a manual page gives of the tables' entries, put in at its markers when it is built:
// @PARAMETER_ADDRESSES@ in running text, and on lines of their own @PARAMETER_ADDRESS_NAMES@,
// @SETTING_CODE_NAMES@ (bold, comma-separated) and @SETTING_CODES_LABELLED@ (each code with its
// field's label in the settings window); @TCP_VERBS@ and @SERIAL_VERBS@ as "a | b | c" for the
// synopsis' .BR; @PROJECT_VERSION@ as the build's version.
#pragma once

#include <QString>

namespace TableTexts {

QString withTableLists(const QString &page, const QString &version);

} // namespace TableTexts
