// How the windows' controls are known to a screen reader: a field by its label, a button that
// acts on a parameter or a setting by its caption and that parameter or setting, the traffic log
// by what it is for. Visible captions stay as they are; only accessible names, descriptions and
// label relations are set here.
#pragma once

#include <QString>

class QAbstractButton;
class QLabel;
class QWidget;

namespace AccessibleNames {

// A caption as a screen reader should say it: without its mnemonic marker, the spaces around
// it and a closing colon ("Endereço IP:" becomes "Endereço IP").
QString spoken(const QString &caption);

// The label names the field and takes it as its buddy, so the label's relation to the field and
// any mnemonic of the label lead to the field.
void labelField(QLabel *label, QWidget *field);

// "Enviar Endereço IP Local" for the "Enviar" beside the local IP address; the button still
// shows its caption alone.
void nameActingOn(QAbstractButton *button, const QString &subject);

// The traffic log of a window, by what it is for; returns the name, for the buttons acting on it.
QString nameTrafficLog(QWidget *log);

} // namespace AccessibleNames
