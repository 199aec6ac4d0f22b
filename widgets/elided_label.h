#pragma once

#include <QLabel>

namespace widgets {

// A one-line label for a text of any length (a name, an address) that must not push its
// neighbours out of a row: it shows as much as fits, ends in "…", and gives the whole text as
// its tooltip while cut. text() stays the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString &text, QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    bool isElided() const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QString shownText() const;
};

} // namespace widgets
