#pragma once

#include <QComboBox>

namespace widgets {

// A drop-down for names of any length: the chosen entry shows as much as fits and ends in "…"
// at its own end, in its own direction (a Latin name in an Arabic window too). Qt's own
// drop-down cuts a long entry at the field's edge, without a mark, and a right-to-left window
// shows the entry's end instead of its start.
class ElidingComboBox : public QComboBox {
    Q_OBJECT
    // Read by the layout check, which measures what the field shows rather than the whole entry.
    Q_PROPERTY(QString shownText READ shownText)
public:
    explicit ElidingComboBox(QWidget *parent = nullptr);

    // The entry's text as the field shows it.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int textRoom() const;
};

} // namespace widgets
