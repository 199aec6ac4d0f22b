#pragma once

#include "admin/update/update_state.h"

#include <QWidget>

namespace admin {

// A small pill that tells the check's status in its colour: checking, up to date, a new version,
// or a failed check. Nothing at all while no check has run.
class UpdateStatusChip : public QWidget {
    Q_OBJECT
public:
    static constexpr QRgb upToDateGreen = 0xFF22C55E;

    explicit UpdateStatusChip(QWidget *parent = nullptr);

    void show(const UpdateState &state);
    const QString &text() const { return m_text; }
    QColor textColor() const;

    QSize sizeHint() const override;
    // Narrower than its text (a long failure text beside the box title), the chip breaks its text
    // into lines instead of pushing the panel wider than it is.
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    UpdateCheckStatus m_status = UpdateCheckStatus::idle;
    QString m_text;
};

} // namespace admin
