// Alt and a letter is a menu key on the desktop the windows were drawn for: it opens a menu or
// presses the button whose caption underlines that letter, and types nothing in an edit. Qt's
// edits type the letter when nothing took the key, which would put a stray "c" into a value
// "Enviar" then sends. An edit given this filter passes such a key on to its window instead.
#pragma once

class QKeyEvent;
class QWidget;

namespace MenuLetters {

// True for a key press that carries text with Alt held and Ctrl not: Ctrl+Alt is how Windows
// reports AltGr, which types the third character of a key on many keyboards.
bool isMenuLetter(const QKeyEvent &key);

// The edit (a line edit, the log) no longer types menu letters; every other key is its own.
void typeNoMenuLetters(QWidget *edit);

} // namespace MenuLetters
