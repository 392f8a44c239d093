#pragma once

#include <QStringList>

// The access keys of one menu (the menu bar or one of its menus). Taking the
// captions in menu order, each gets the first character, read from left to
// right, that is a digit or a letter A-Z (case does not matter) and that no
// earlier caption has taken; letters with umlauts never count. The result is
// the captions with "&" before that character, ready for QAction and QMenu
// ("neu", "ändern" -> "&neu", "än&dern"). An "&" already in a caption is shown
// as it is ("&&"). A caption with no free character gets no key.
QStringList withAccessKeys(const QStringList &captions);
