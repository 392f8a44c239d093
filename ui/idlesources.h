#pragma once

#include "idlesource.h"

#include <QString>

#include <memory>

// The idle source of this desktop, asked for after the window is shown and
// only while away time is on: the first one that truly sees the user's
// input. Null where none does; whyNone then says so for the menu item's tool
// tip (a sleep is still noticed there).
std::unique_ptr<IdleSource> findIdleSource(QString *whyNone);
