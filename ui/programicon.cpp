/*
 * Builds the program icon from the XPM image compiled into the program.
 */
#include "programicon.h"

#include <QPixmap>

#include "taktomat.xpm"

QIcon programIcon()
{
    return QIcon(QPixmap(taktomat_xpm));
}
