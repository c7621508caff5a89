/*
 * Walks the option table and stops at the first bad value, so targets of options earlier in the
 * table may already have been written when a message comes back.
 */
#include "tools/common/number_options.h"

#include <QCommandLineParser>

namespace ToolOptions {

QString readNumbers(const QCommandLineParser &parser, const QList<NumberOption> &numbers)
{
    for (const NumberOption &option : numbers) {
        if (!parser.isSet(option.name))
            continue;
        bool ok = false;
        const int value = parser.value(option.name).toInt(&ok);
        // Both bounds are allowed values; text such as "12x" or a number too large for int leaves
        // ok false.
        if (!ok || value < option.minimum || value > option.maximum)
            return QStringLiteral("--%1 takes a whole number from %2 to %3, not \"%4\".")
                .arg(option.name)
                .arg(option.minimum)
                .arg(option.maximum)
                .arg(parser.value(option.name));
        *option.target = value;
    }
    return {};
}

} // namespace ToolOptions
