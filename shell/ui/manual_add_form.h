#pragma once

#include "core/projector_scan.h"
#include "shell/ui/add_projector_parts.h"

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QButtonGroup;

namespace widgets {
class FormField;
}

namespace shell {

using FormField = widgets::FormField;

// The first tab: one address, or a range of last octets in one /24.
class ManualAddForm : public QWidget {
    Q_OBJECT
public:
    ManualAddForm(QSet<QString> existingIps, std::function<void(const core::ProjectorEntry &)> onAddOne,
        EntriesCallback onAddMany, std::function<void()> onCancel, QWidget *parent = nullptr);

    bool isRange() const { return m_isRange; }
    void setRange(bool range);
    // Gives the keyboard focus to the first address field shown.
    void focusAddress();
    void submitManualAdd();

private:
    QSet<QString> m_existingIps;
    std::function<void(const core::ProjectorEntry &)> m_onAddOne;
    EntriesCallback m_onAddMany;
    bool m_isRange = false;
    QButtonGroup *m_mode;
    FormField *m_single;
    QWidget *m_rangeRow;
    FormField *m_start;
    FormField *m_end;
    FormField *m_port;
    FormField *m_login;
    FormField *m_password;
};

} // namespace shell
