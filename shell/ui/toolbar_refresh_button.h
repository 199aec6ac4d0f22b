#pragma once

#include <QCoro/QCoroTask>
#include <QPushButton>
#include <QTimer>

#include <functional>

namespace shell {

// "Refresh Status" for the projectors or the computers: disabled with a spinner in place of
// its icon while its refresh runs, so a second press cannot start a second refresh.
class ToolbarRefreshButton : public QPushButton {
    Q_OBJECT
public:
    using Refresh = std::function<QCoro::Task<void>()>;

    explicit ToolbarRefreshButton(Refresh refresh, QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    QCoro::Task<void> press();

protected:
    void changeEvent(QEvent *event) override;

private:
    void setBusy(bool busy);
    void updateIcon();
    void retranslate();

    Refresh m_refresh;
    bool m_busy = false;
    int m_spinnerAngle = 0;
    QTimer m_spinnerTimer;
};

} // namespace shell
