#pragma once

#include "desktopopener.h"
#include "mainwindowview.h"
#include "tform1layout.h"

#include <QMainWindow>

#include <memory>

class AbsenceQuestion;
class QPushButton;
class QTimer;
class VerlaufWindow;
class WindowControl;

// The main window: three panels of the same size at the same place, their
// labels, edit fields, buttons and project list, the menu, the minute timer
// and the status bar, as TForm1Layout lays them out. It implements the view
// operations the behaviour uses and hands every event (activation, closing,
// clicks, menu commands, timer ticks) to the matching WindowControl handler
// through the one error guard. It decides nothing itself: what a command does
// is WindowControl's business, and until a control is bound the events do
// nothing.
class TForm1 : public QMainWindow, public MainWindowView, private TForm1Layout
{
    Q_OBJECT

public:
    // minuteMs: the interval of the minute tick; a test build of the program
    // shortens it, so a timing run can be watched for real without waiting
    // minutes.
    explicit TForm1(int minuteMs = 60000, QWidget *parent = nullptr);
    ~TForm1() override;

    // The window's events go to `control`; the time sheet of "Zeitnachweis…"
    // goes to `opener`, by default the desktop's.
    void bind(WindowControl &control);
    void bind(WindowControl &control, DocumentOpener &opener);

    // --- MainWindowView ---
    void setPanelVisible(Panel panel, bool visible) override;
    void setButtonVisible(Button button, bool visible) override;
    void setNeuGroupCaption(const std::string &caption) override;
    void setLabelText(Label label, const std::string &text) override;
    void setEditText(Edit edit, const std::string &text) override;
    std::string editText(Edit edit) const override;
    void focusEdit(Edit edit) override;
    void fillList(std::vector<std::string> items) override;
    int listCount() const override;
    int listSelectedIndex() const override;
    void setListSelectedIndex(int index) override;
    void setChecked(MenuItem item, bool checked) override;
    bool isChecked(MenuItem item) const override;
    void setToolTip(MenuItem item, const std::string &text) override;
    void setEnabled(MenuItem item, bool enabled) override;
    using QMainWindow::setEnabled;
    void setMenuItemVisible(MenuItem item, bool visible) override;
    void setTimerEnabled(bool enabled) override;
    int windowTop() const override;
    int windowLeft() const override;
    void setWindowTop(int top) override;
    void setWindowLeft(int left) override;
    void setStayOnTop(bool onTop) override;
    bool askOkCancel(const std::string &caption, const std::string &text,
                     DefaultAnswer byDefault = DefaultAnswer::Ok) override;
    void reportError(const std::string &message, PathSpan path = {}) override;
    void showInformation(const std::string &caption, const std::string &text,
                         PathSpan path = {}) override;
    void showAbsenceQuestion(const std::string &text) override;
    void closeAbsenceQuestion() override;
    std::string clockText(std::int64_t atMs) const override;
    void closeWindow() override;

public slots:
    // The desktop session saves its state (a checkpoint, or the first step of
    // a log-out): both files and the run journal are written as they stand,
    // a running run goes on, and the program does not end.
    void saveSession();
    // A termination signal arrived: the last save point, then the program
    // quits without closing through FormClose (which would save again).
    void endSession();
    // The program ends however Qt was told to quit (the event loop's
    // aboutToQuit): the save point runs, once, unless the user's close
    // already went through it, saved or ended without saving.
    void lastSavePoint();
    // The timer's minute: the control counts it; an open "Verlauf" window
    // follows the running run without reading the history again.
    void minuteTick();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void connectHandlers();
    void keepFocusOnShownPanel();
    void forward(void (WindowControl::*handler)());
    void connectClick(QPushButton *button, void (WindowControl::*handler)());
    void activateOnce();
    void showTimeSheet();
    void showBilling();
    void showVerlauf();
    // "Gemeinsamer Ordner…": the folder, then this machine's name in it.
    void chooseSharedFolder();

    WindowControl *m_control = nullptr;
    DesktopOpener m_desktopOpener;
    DocumentOpener *m_opener = &m_desktopOpener;
    bool m_shown = false;
    bool m_activated = false;
    // The program's last save point has run, or the user's close went
    // through: nothing is saved again on the way out.
    bool m_ending = false;

    QTimer *m_timer = nullptr;
    AbsenceQuestion *m_absenceQuestion = nullptr; // made when first asked
    // "Verlauf…": a window of its own, made at its first opening.
    std::unique_ptr<VerlaufWindow> m_verlaufWindow;

public:
    // The "Verlauf" window, once opened (for the tests).
    VerlaufWindow *verlaufWindow() const { return m_verlaufWindow.get(); }
};
