#pragma once

class EndSignals;
class QGuiApplication;
class TForm1;

// Ties the ways the desktop saves or ends the program to the window: the
// session's save request (commitDataRequest, also sent for a checkpoint
// without log-out) writes the files and the program goes on; a termination
// signal runs the last save point and quits; however Qt is told to quit, the
// end of the event loop (aboutToQuit) runs the last save point, which a close
// the user already went through has made unnecessary.
void connectSessionEnd(QGuiApplication &app, EndSignals &endSignals, TForm1 &form);
