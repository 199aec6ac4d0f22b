#pragma once

#include <QWidget>

class QLabel;

namespace widgets {

// An icon, a label and a bold count in one row: "[icon] Online 12".
class StatusCountLabel : public QWidget {
    Q_OBJECT
public:
    StatusCountLabel(const QString &icon, const QColor &color, const QString &label, int count, double iconSize = 14,
        QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setCount(int count);
    QString labelText() const;
    QString countText() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    void applyStyle();

    QLabel *m_icon;
    QLabel *m_label;
    QLabel *m_count;
};

} // namespace widgets
