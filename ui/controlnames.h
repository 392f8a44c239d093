#pragma once

#include "mainwindowview.h"

#include <QString>

#include <array>
#include <cstddef>
#include <optional>

// The object name of every control that the behaviour reaches through the
// view, in the order of the view's enumerations. The window names its
// controls from these tables and the tests find them by the same names, so
// each pair of control and name is written down once.
namespace ControlNames
{

template <class Id> struct Named {
    Id id;
    const char *name;
};

using View = MainWindowView;

inline constexpr std::array<Named<View::Panel>, 3> panels{{
    {View::Panel::GNeuGroup, "GNeuGroup"},
    {View::Panel::GAuswGroup, "GAuswGroup"},
    {View::Panel::GMonitor, "GMonitor"},
}};

inline constexpr std::array<Named<View::Button>, 6> buttons{{
    {View::Button::BNeuOK, "BNeuOK"},
    {View::Button::BChRun, "BChRun"},
    {View::Button::BChange, "BChange"},
    {View::Button::BValues, "BValues"},
    {View::Button::BWeiter, "BWeiter"},
    {View::Button::BDelete, "BDelete"},
}};

inline constexpr std::array<Named<View::Label>, 7> labels{{
    {View::Label::LPName, "LPName"},
    {View::Label::bisher, "bisher"},
    {View::Label::Takte, "Takte"},
    {View::Label::LSumRund, "LSumRund"},
    {View::Label::ActTime, "ActTime"},
    {View::Label::SumTime, "SumTime"},
    {View::Label::Uhrzeit, "Uhrzeit"},
}};

inline constexpr std::array<Named<View::Edit>, 4> edits{{
    {View::Edit::EditPName, "EditPName"},
    {View::Edit::EditTaktRund, "EditTaktRund"},
    {View::Edit::EditSumRund, "EditSumRund"},
    {View::Edit::EditBegMin, "EditBegMin"},
}};

inline constexpr std::array<Named<View::MenuItem>, 10> menuItems{{
    {View::MenuItem::MenuStart, "MenuStart"},
    {View::MenuItem::Mauswerten, "Mauswerten"},
    {View::MenuItem::Mneu, "Mneu"},
    {View::MenuItem::Maendern, "Maendern"},
    {View::MenuItem::Mdelete, "Mdelete"},
    {View::MenuItem::StayonTop, "StayonTop"},
    {View::MenuItem::MAbwesenheit, "MAbwesenheit"},
    {View::MenuItem::MGemeinsam, "MGemeinsam"},
    {View::MenuItem::MKeinGemeinsam, "MKeinGemeinsam"},
    {View::MenuItem::MUebernehmen, "MUebernehmen"},
}};

// The table of each kind of control.
constexpr const auto &tableOf(View::Panel)
{
    return panels;
}
constexpr const auto &tableOf(View::Button)
{
    return buttons;
}
constexpr const auto &tableOf(View::Label)
{
    return labels;
}
constexpr const auto &tableOf(View::Edit)
{
    return edits;
}
constexpr const auto &tableOf(View::MenuItem)
{
    return menuItems;
}

// Each table lists its controls in the order of their enumeration, so the
// window keeps its controls in arrays indexed by the enumeration.
template <class Table> constexpr bool inEnumOrder(const Table &table)
{
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].id) != i)
            return false;
    return true;
}
static_assert(inEnumOrder(panels) && inEnumOrder(buttons) && inEnumOrder(labels) &&
              inEnumOrder(edits) && inEnumOrder(menuItems));

template <class Id> constexpr std::size_t indexOf(Id id)
{
    return static_cast<std::size_t>(id);
}

template <class Id> QString objectName(Id id)
{
    return QString::fromLatin1(tableOf(id)[indexOf(id)].name);
}

// The control of a kind that has the given object name, if there is one.
template <class Id> std::optional<Id> named(const QString &name)
{
    for (const auto &entry : tableOf(Id{}))
        if (name == QLatin1String(entry.name))
            return entry.id;
    return std::nullopt;
}

} // namespace ControlNames
