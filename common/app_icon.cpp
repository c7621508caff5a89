/*
 * Builds one icon from five PNG resources, 16 to 128 pixels wide.
 */
#include "app_icon.h"

QIcon applicationIcon()
{
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 128})
        icon.addFile(QStringLiteral(":/icons/VelmoraBoardTool-%1.png").arg(size), QSize(size, size));
    return icon;
}
