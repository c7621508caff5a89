#include "widgets/app_icon.h"

#include "widgets/app_icon_pixels.h"

#include <QCoreApplication>
#include <QImage>
#include <QPixmap>

namespace {

QIcon iconFromPixels()
{
    QIcon icon;
    for (const AppIconPixels::Picture &picture : AppIconPixels::pictures()) {
        const QImage image(reinterpret_cast<const uchar *>(picture.pixels), picture.size,
                           picture.size, QImage::Format_ARGB32);
        icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

QIcon *sharedIcon = nullptr;

} // namespace

QIcon applicationIcon()
{
    // Made once and shared by every window that carries it; it goes with the application, as
    // the pixmaps in it must.
    if (!sharedIcon) {
        sharedIcon = new QIcon(iconFromPixels());
        qAddPostRoutine([] {
            delete sharedIcon;
            sharedIcon = nullptr;
        });
    }
    return *sharedIcon;
}
