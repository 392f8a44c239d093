#pragma once

#include "mainwindowview.h"
#include "taktomaterror.h"

#include <exception>

// The default error report. Every event handler of the window runs through
// this one guard: an error ends the handler at the failing step, the steps
// before it stay done, and the view shows the message in the error box. The
// program then goes on in the state the handler reached. No exception ever
// crosses the Qt event loop.
template <class Handler> void runGuarded(MainWindowView &view, Handler &&handler) noexcept
{
    try {
        handler();
    } catch (const TaktomatError &e) {
        view.reportError(e.message(), e.path());
    } catch (const std::exception &e) {
        view.reportError(e.what());
    } catch (...) {
        view.reportError("Unknown error");
    }
}
