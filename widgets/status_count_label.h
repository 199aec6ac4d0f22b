#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

namespace widgets {

// One counter of a summary bar: the icon in its colour, 6 px, the label in the small secondary
// style, 4 px, the count in bold. An empty icon name draws a filled dot of the icon size.
class StatusCountLabel : public QWidget {
    Q_OBJECT
public:
    StatusCountLabel(const QString &icon, const QColor &color, int iconSize, QWidget *parent = nullptr);

    void setLabel(const QString &label);
    void setCount(int count);
    void setColor(const QColor &color);
    // The shorter form, for a bar without room: the icon and the count, the label as the tooltip.
    void setCompact(bool compact);
    bool isCompact() const { return m_compact; }
    int widthFor(bool compact) const;
    QString label() const { return m_label; }
    int count() const { return m_count; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    QFont labelFont() const;
    QFont countFont() const;

    QString m_icon;
    QColor m_color;
    int m_iconSize;
    QString m_label;
    int m_count = 0;
    bool m_compact = false;
};

} // namespace widgets
