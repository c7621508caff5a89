/*
 * Stores a role as a dynamic property on the widget; a factory, installed once by the first call
 * that sets a role, reads it back when Qt asks for the widget's accessible interface.
 */
#include "widgets/accessible_roles.h"

#include <QAccessibleWidget>
#include <QVariant>
#include <QWidget>

namespace AccessibleRoles {

namespace {

constexpr char RoleProperty[] = "accessibleRole";

QAccessibleInterface *factory(const QString &, QObject *object)
{
    auto *widget = qobject_cast<QWidget *>(object);
    if (!widget)
        return nullptr;
    const QVariant role = widget->property(RoleProperty);
    // Null lets Qt go on to its other factories, so a widget without a role keeps its usual
    // interface.
    if (!role.isValid())
        return nullptr;
    return new QAccessibleWidget(widget, QAccessible::Role(role.toInt()));
}

} // namespace

void setRole(QWidget *widget, QAccessible::Role role)
{
    static const bool installed = [] {
        QAccessible::installFactory(factory);
        return true;
    }();
    Q_UNUSED(installed);
    widget->setProperty(RoleProperty, int(role));
}

} // namespace AccessibleRoles
