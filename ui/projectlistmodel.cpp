/*
 * Holds the names as Windows-1252 bytes and converts one only when a view asks for a role;
 * setNames swaps the whole list inside a model reset.
 */
#include "projectlistmodel.h"

#include "cp1252.h"
#include "tooltiptext.h"

void ProjectListModel::setNames(std::vector<std::string> names)
{
    // The reset makes attached views drop every row, selection and current index before the new
    // names arrive.
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    // A flat list: any valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    // A row past the end gives an empty value rather than reading beyond the vector.
    if (!index.isValid() || index.row() >= static_cast<int>(m_names.size()))
        return QVariant();
    const std::string &name = m_names[static_cast<std::size_t>(index.row())];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::AccessibleDescriptionRole: // the whole name, also where the list cuts it off
        return fromCp1252(name);
    case Qt::ToolTipRole:
        return plainToolTip(fromCp1252(name));
    default:
        return QVariant();
    }
}
