#pragma once

#include "taktomaterror.h"

#include <string>
#include <vector>

// The main window as the control sees it: the named controls and the few
// things it does with them. The control never touches a widget, and the
// project book and the files never see the window at all: they return values
// that the control shows here. The Qt window implements this once, and the
// tests use a small fake. All texts are Windows-1252 bytes; the window
// converts them at its edge. A message that names a file carries the place of
// its path (PathSpan): those bytes are the file system's, decoded as a file
// name.
class MainWindowView
{
public:
    enum class Panel { GNeuGroup, GAuswGroup, GMonitor };
    enum class Button { BNeuOK, BChRun, BChange, BValues, BWeiter, BDelete };
    enum class Label { LPName, bisher, Takte, LSumRund, ActTime, SumTime, Uhrzeit };
    enum class Edit { EditPName, EditTaktRund, EditSumRund, EditBegMin };
    enum class MenuItem {
        MenuStart,
        Mauswerten,
        Mneu,
        Maendern,
        Mdelete,
        StayonTop,
        MAbwesenheit,
        MGemeinsam,
        MKeinGemeinsam,
        MUebernehmen
    };
    // The button of a question that Enter presses.
    enum class DefaultAnswer { Ok, Cancel };

    virtual ~MainWindowView() = default;

    // Showing a panel leaves the shown or hidden state of its controls as it was.
    virtual void setPanelVisible(Panel panel, bool visible) = 0;
    virtual void setButtonVisible(Button button, bool visible) = 0;
    virtual void setNeuGroupCaption(const std::string &caption) = 0;

    // A label resizes to its new text.
    virtual void setLabelText(Label label, const std::string &text) = 0;
    virtual void setEditText(Edit edit, const std::string &text) = 0;
    virtual std::string editText(Edit edit) const = 0;
    // Gives the edit the keyboard focus with its whole text selected.
    virtual void focusEdit(Edit edit) = 0;

    // ListBox1. Filling empties the list first and leaves no item selected.
    virtual void fillList(std::vector<std::string> items) = 0;
    virtual int listCount() const = 0;
    // The selected item, -1 when none is selected.
    virtual int listSelectedIndex() const = 0;
    virtual void setListSelectedIndex(int index) = 0;

    virtual void setChecked(MenuItem item, bool checked) = 0;
    virtual bool isChecked(MenuItem item) const = 0;
    // An empty text takes the tool tip away.
    virtual void setToolTip(MenuItem item, const std::string &text) = 0;
    virtual void setEnabled(MenuItem item, bool enabled) = 0;
    // A hidden item takes no room in its menu.
    virtual void setMenuItemVisible(MenuItem item, bool visible) = 0;

    // Switching on a timer that is off starts a full minute; switching it to
    // the state it has changes nothing.
    virtual void setTimerEnabled(bool enabled) = 0;

    // The window's outer top-left corner in screen coordinates.
    virtual int windowTop() const = 0;
    virtual int windowLeft() const = 0;
    virtual void setWindowTop(int top) = 0;
    virtual void setWindowLeft(int left) = 0;
    virtual void setStayOnTop(bool onTop) = 0;

    // A modal question owned by the window: caption, text, OK and Cancel, no
    // icon; Enter presses the default button. Escape and the box's close
    // button mean Cancel. True only when OK was chosen.
    virtual bool askOkCancel(const std::string &caption, const std::string &text,
                             DefaultAnswer byDefault = DefaultAnswer::Ok) = 0;

    // The default error report: a modal box with the error icon, one OK
    // button, the application title as caption and the message with its full
    // stop rule (errorReportText).
    virtual void reportError(const std::string &message, PathSpan path = {}) = 0;
    // A modal information box owned by the window, one OK button.
    virtual void showInformation(const std::string &caption, const std::string &text,
                                 PathSpan path = {}) = 0;

    // The question on return from an absence: a window of its own that
    // does not block the main window, with the text and the three answers
    // "Mitzählen", "Nicht zählen" (also Enter, Escape and closing it) and
    // "Nicht zählen und beenden". The answer goes to
    // WindowControl::absenceAnswered. Showing it while it is open puts the
    // new text into it; closing it when it is not open does nothing.
    virtual void showAbsenceQuestion(const std::string &text) = 0;
    virtual void closeAbsenceQuestion() = 0;

    // A moment (milliseconds since 1970, from the control's clock) as local
    // time in the user's long time format ("09:05:12").
    virtual std::string clockText(std::int64_t atMs) const = 0;

    // The window's close request; it leads to FormClose.
    virtual void closeWindow() = 0;
};
