/*
 * Offers no idle source on any desktop: always returns null, giving the reason only through a
 * non-null whyNone.
 */
#include "idlesources.h"

std::unique_ptr<IdleSource> findIdleSource(QString *whyNone)
{
    if (whyNone)
        *whyNone = QStringLiteral("Auf diesem Desktop sieht Taktomat nicht, ob jemand am Rechner "
                                  "arbeitet; ein Ruhezustand wird trotzdem bemerkt.");
    return nullptr;
}
