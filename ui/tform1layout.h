#pragma once

#include <array>

class QAction;
class QGroupBox;
class QLineEdit;
class QListView;
class QMainWindow;
class QMenu;
class QPushButton;
class QWidget;
class ProjectListModel;
class TextLabel;

// The layout of the main window: every control with its name, parent, place,
// size, text, font and the state it has when the window is created, in the
// order the controls are created (which is also their stacking order), and
// the tab order. It connects nothing: which handler an event calls is the
// window's business (TForm1 inherits this class and binds the controls).
//
// The controls the behaviour reaches are kept in arrays indexed by the view's
// enumerations; their object names come from ControlNames.
class TForm1Layout
{
protected:
    void setupUi(QMainWindow *window);

    QWidget *m_client = nullptr;
    std::array<QGroupBox *, 3> m_panels{};
    std::array<QPushButton *, 6> m_buttons{};
    std::array<TextLabel *, 7> m_labels{};
    std::array<QLineEdit *, 4> m_edits{};
    // The menu items the control names: those that carry a check mark, and
    // the shared folder's two.
    std::array<QAction *, 10> m_items{};
    QAction *m_verlauf = nullptr;
    QAction *m_zeitnachweis = nullptr;
    QAction *m_abrechnung = nullptr;
    QAction *m_ende = nullptr;
    QAction *m_hilfe = nullptr;
    QPushButton *m_break = nullptr;
    QListView *m_list = nullptr;
    ProjectListModel *m_listModel = nullptr;

private:
    void createPanels();
    void createNeuGroup(QGroupBox *box);
    void createAuswGroup(QGroupBox *box);
    void createMonitor(QGroupBox *box);
    void createStatusBar(QMainWindow *window);
    void createMenu(QMainWindow *window);
    void chainTabOrder();
};
