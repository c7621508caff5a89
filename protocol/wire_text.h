// Text as both links carry it: one byte per character in Windows-1252.
//
// Every byte maps to exactly one character and back, so bytes -> text -> bytes is the identity.
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// control characters of the same value. A character the code page cannot hold goes out as "?".
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

QString fromWireText(QByteArrayView bytes);
QByteArray toWireText(QStringView text);
