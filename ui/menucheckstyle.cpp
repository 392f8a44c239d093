/*
 * Draws a checkable menu item whose mark is clear as if it carried no mark, so no empty box
 * appears; every other control passes straight to the proxied style.
 */
#include "menucheckstyle.h"

#include <QStyleOptionMenuItem>

void MenuCheckStyle::drawControl(ControlElement element, const QStyleOption *option,
                                 QPainter *painter, const QWidget *widget) const
{
    const auto *item = qstyleoption_cast<const QStyleOptionMenuItem *>(option);
    if (element == CE_MenuItem && item && item->checkType != QStyleOptionMenuItem::NotCheckable &&
        !item->checked) {
        // The change goes into a copy, so the caller's option is left untouched and only the check
        // type differs.
        QStyleOptionMenuItem markless(*item);
        markless.checkType = QStyleOptionMenuItem::NotCheckable;
        QProxyStyle::drawControl(element, &markless, painter, widget);
        return;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}
