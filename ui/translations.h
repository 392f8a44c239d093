#pragma once

class QCoreApplication;

// Loads Qt's own translation of its standard texts (qtbase_<language>.qm from
// Qt's translations folder) for the user's language, as the locale of the
// environment names it (LANGUAGE, LC_ALL, LC_MESSAGES, LANG), and installs it
// in the application: the buttons of the question and error boxes then read
// "OK" and "Abbrechen" on a German system. The window's own texts are German
// whatever the language and do not go through it. Returns whether a
// translation was found; without one Qt's English texts stay.
bool loadQtTranslations(QCoreApplication &app);
