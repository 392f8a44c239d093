#pragma once

#include <QIcon>

// The program icon (32 x 32): a stopwatch, drawn by makeicon.py.
QIcon programIcon();
