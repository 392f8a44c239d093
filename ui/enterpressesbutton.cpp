/*
 * Filters key presses to a button, clicking it once on Return or keypad Enter; other events and
 * keys pass on unchanged.
 */
#include "enterpressesbutton.h"

#include <QAbstractButton>
#include <QKeyEvent>

bool EnterPressesButton::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto *button = qobject_cast<QAbstractButton *>(watched);
    const auto *key = static_cast<QKeyEvent *>(event);
    if (!button || (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter))
        return false;
    if (!key->isAutoRepeat() && button->isVisible() && button->isEnabled())
        button->click();
    // The key is consumed even without a click (auto-repeat, hidden or disabled button), so the
    // button's own key handling never sees Return or Enter.
    return true;
}
