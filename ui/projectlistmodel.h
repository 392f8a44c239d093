#pragma once

#include <QAbstractListModel>

#include <string>
#include <vector>

// The names shown in ListBox1. It keeps them as the table holds them
// (Windows-1252 bytes) and converts a name only when the list draws it, so
// refilling the list with 100,000 projects converts the few rows on screen
// instead of every name.
class ProjectListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    using QAbstractListModel::QAbstractListModel;

    // Replaces every name; no row stays selected or current.
    void setNames(std::vector<std::string> names);
    const std::vector<std::string> &names() const { return m_names; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

private:
    std::vector<std::string> m_names;
};
