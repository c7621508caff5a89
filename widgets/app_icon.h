// The program's icon, a green jigsaw-puzzle piece, in every size it was drawn at.
#pragma once

#include <QIcon>

QIcon applicationIcon();
