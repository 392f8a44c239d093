#pragma once

class QCoreApplication;

// Loads Qt's own German translation of its standard texts (qtbase_de.qm from
// Qt's translations folder, package qt6-translations-l10n) and installs it in
// the application, whatever language the environment names (LANG, LC_ALL,
// ...): the program speaks German, so the buttons of its question and error
// boxes read "OK" and "Abbrechen", and the menus of its text fields
// "Kopieren" and "Einfügen", on an English or French system too. Returns
// whether the translation was found; without it Qt's English texts stay.
bool loadQtTranslations(QCoreApplication &app);
