// Windows' own description of a system error code, as the failure texts quote it: without the
// full stop and line end Windows puts after it, and "System error N" where Windows has none.
// Windows only.
#pragma once

#include <QString>

QString windowsSystemText(unsigned long code);
