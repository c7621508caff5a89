#include "widgets/accessible_names.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

namespace AccessibleNames {

QString spoken(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        // "&&" is a literal "&"; a single "&" only marks the next letter.
        if (caption[i] == u'&' && i + 1 < caption.size())
            ++i;
        text += caption[i];
    }
    text = text.trimmed();
    if (text.endsWith(u':'))
        text.chop(1);
    return text.trimmed();
}

void labelField(QLabel *label, QWidget *field)
{
    label->setBuddy(field);
    const QString name = spoken(label->text());
    field->setAccessibleName(name);
    // The edit inside an editable list is reached through the list, and is the same field.
    if (auto *list = qobject_cast<QComboBox *>(field); list && list->lineEdit())
        list->lineEdit()->setAccessibleName(name);
}

void nameActingOn(QAbstractButton *button, const QString &subject)
{
    button->setAccessibleName(spoken(button->text()) + u' ' + spoken(subject));
}

QString nameTrafficLog(QWidget *log)
{
    const QString name = QStringLiteral("Registro de tráfego");
    log->setAccessibleName(name);
    log->setAccessibleDescription(
        QStringLiteral("Cada mensagem enviada começa com [Tx] e cada texto recebido com [Rx]; "
                       "um clique duplo limpa o registro."));
    return name;
}

} // namespace AccessibleNames
