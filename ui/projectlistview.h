#pragma once

#include <QListView>

// ListBox1: one item selected at a time, and once one is, the user cannot
// select none. Qt lets a Ctrl+click or Ctrl+Space on the selected item, or a
// click below the items, clear the selection; the behaviour reads the
// selected item and has no answer for none. The behaviour itself may still
// clear the selection (emptying the list, selecting -1).
class ProjectListView : public QListView
{
    Q_OBJECT

public:
    using QListView::QListView;

protected:
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index,
                                                         const QEvent *event) const override;
};
