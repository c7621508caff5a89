// The settings the renderer draws every window in besides the README's: each scale factor with
// each palette and each font set, one picture per window and variant.
#pragma once

#include <QList>
#include <QString>

class QApplication;
class QDir;

struct Variant
{
    QString scale;   // the screen's scale factor: "1", "1.5", "2"
    QString palette; // see Palettes
    QString fonts;   // see FontSets

    // "console-1.5x-dark-dejavu.png" for the window "console".
    QString fileName(const QString &window) const;
};

QList<Variant> allVariants();

// Renders every variant into the folder, each in a process of its own: the scale factor and the
// fonts are fixed when a process starts. The program is this renderer.
bool renderVariants(const QString &program, const QDir &folder);

// The part of one such process: the scale factor and the fonts came with its environment.
bool renderVariant(QApplication &toolkit, const Variant &variant, const QDir &folder);
