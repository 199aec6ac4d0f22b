#pragma once

#include "admin/ui/update_screens.h"

#include <QWidget>

#include <chrono>

class QLabel;
class QPushButton;

namespace admin {

class AutomaticUpdateCheck;

// A thin strip under the menu bar while a newer release is on offer and not put off; no height
// otherwise. Creating it empties the updates folder (once per run) and arms the automatic check.
class UpdateBanner : public QWidget {
    Q_OBJECT
public:
    UpdateBanner(UpdateScreens screens, std::chrono::milliseconds automaticCheckDelay, QWidget *parent = nullptr);
    ~UpdateBanner() override;

    QPushButton *laterButton() const { return m_later; }
    QPushButton *updateNowButton() const { return m_updateNow; }
    QString text() const;

protected:
    void changeEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void rebuild();

    UpdateScreens m_screens;
    AutomaticUpdateCheck *m_automatic = nullptr;
    QLabel *m_icon = nullptr;
    QLabel *m_text = nullptr;
    QPushButton *m_later = nullptr;
    QPushButton *m_updateNow = nullptr;
};

} // namespace admin
