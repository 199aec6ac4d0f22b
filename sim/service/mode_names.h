#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace servicesim {

// Each service's modes are told by name on the command line and in control requests.
template <typename Mode>
std::optional<Mode> modeByName(const QList<std::pair<Mode, QString>> &table, const QString &name)
{
    for (const auto &[mode, text] : table) {
        if (text == name)
            return mode;
    }
    return std::nullopt;
}

template <typename Mode>
QStringList namesOf(const QList<std::pair<Mode, QString>> &table)
{
    QStringList names;
    for (const auto &entry : table)
        names.append(entry.second);
    return names;
}

} // namespace servicesim
