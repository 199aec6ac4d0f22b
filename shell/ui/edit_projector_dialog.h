#pragma once

#include "core/projector_node.h"

#include <QDialog>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace widgets {
class FormField;
}

namespace shell {

using FormField = widgets::FormField;

struct ProjectorConnection {
    QString ipAddress;
    QString login;
    QString password;

    bool operator==(const ProjectorConnection &) const = default;
};

// Changes one projector's address and credentials; the port stays. It takes four decimal octets
// (handed over in canonical form, so it compares equal to the same address typed with leading
// zeros), an IPv6 literal, or the address the projector had, unchanged.
class EditProjectorDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 400;

    // `otherIps`: the addresses of every other projector of the workspace.
    EditProjectorDialog(const core::ProjectorNode &node, const QSet<QString> &otherIps,
        std::function<void(const ProjectorConnection &)> onSave, QWidget *parent = nullptr);

    void save();

    // Modal; none when cancelled or dismissed.
    static std::optional<ProjectorConnection> ask(
        QWidget *parent, const core::ProjectorNode &node, const QSet<QString> &otherIps);

private:
    QSet<QString> m_otherIps;
    std::function<void(const ProjectorConnection &)> m_onSave;
    QString m_storedAddress;
    FormField *m_address;
    FormField *m_login;
    FormField *m_password;
};

} // namespace shell
