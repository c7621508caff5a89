/*
 * Registers an accessibility factory when the first list is constructed, after which Qt passes it
 * a class name and an object for each interface it needs. For a matching list the factory returns
 * an interface that keeps no state of its own: name, value, children and actions are read from the
 * live combo box on every call.
 */
#include "widgets/labelled_combo_box.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QLineEdit>

namespace {

// Children as the toolkit's own list interface has them: the list of entries, then the edit of
// an editable list.
class LabelledComboBoxAccessible : public QAccessibleWidget
{
public:
    explicit LabelledComboBoxAccessible(QComboBox *list)
        : QAccessibleWidget(list, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        // The name stays the label's (or the accessible name set on the list).
        if (kind == QAccessible::Value)
            return list()->currentText();
        return QAccessibleWidget::text(kind);
    }

    // Follows the list as it is now: 1 normally, 2 once it is editable. child() and indexOfChild()
    // test lineEdit() the same way, and the three must agree on order and number.
    int childCount() const override { return list()->lineEdit() ? 2 : 1; }

    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(list()->view());
        if (index == 1 && list()->lineEdit())
            return QAccessible::queryAccessibleInterface(list()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == list()->view())
            return 0;
        if (list()->lineEdit() && child->object() == list()->lineEdit())
            return 1;
        return -1;
    }

    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }

    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction()) {
            QAccessibleWidget::doAction(action);
            return;
        }
        // Both actions toggle, so repeating either one closes a list it has just opened.
        if (list()->view()->isVisible())
            list()->hidePopup();
        else
            list()->showPopup();
    }

private:
    QComboBox *list() const { return static_cast<QComboBox *>(widget()); }
};

QAccessibleInterface *labelledComboBoxFactory(const QString &key, QObject *object)
{
    // Qt tries the object's own class name first, then its base classes' names. Returning null for
    // other keys lets the remaining factories answer.
    if (key == QLatin1StringView(LabelledComboBox::staticMetaObject.className())) {
        if (auto *list = qobject_cast<LabelledComboBox *>(object))
            return new LabelledComboBoxAccessible(list);
    }
    return nullptr;
}

} // namespace

LabelledComboBox::LabelledComboBox(QWidget *parent) : QComboBox(parent)
{
    // A function-local static is initialised once, so later lists skip the installation.
    static const bool installed = [] {
        QAccessible::installFactory(labelledComboBoxFactory);
        return true;
    }();
    Q_UNUSED(installed);
}
