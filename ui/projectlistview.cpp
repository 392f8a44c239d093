#include "projectlistview.h"

QItemSelectionModel::SelectionFlags ProjectListView::selectionCommand(const QModelIndex &index,
                                                                      const QEvent *event) const
{
    // A gesture on no item, or one that would take the item out of the
    // selection, leaves the selection as it is.
    if (!index.isValid())
        return QItemSelectionModel::NoUpdate;
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}
