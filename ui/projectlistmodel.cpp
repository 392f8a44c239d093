#include "projectlistmodel.h"

#include "cp1252.h"

void ProjectListModel::setNames(std::vector<std::string> names)
{
    beginResetModel();
    m_names = std::move(names);
    endResetModel();
}

int ProjectListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_names.size());
}

QVariant ProjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= static_cast<int>(m_names.size()))
        return QVariant();
    if (role == Qt::DisplayRole || role == Qt::EditRole)
        return fromCp1252(m_names[static_cast<std::size_t>(index.row())]);
    return QVariant();
}
