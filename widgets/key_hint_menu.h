#pragma once

#include <QMenu>

namespace widgets {

// A menu whose entries may show a key hint at their trailing end, smaller and fainter than the
// label: "Ctrl+Z" beside Undo. The hint is a label only; whoever shows the menu binds the key.
// The menu is at least `minimumWidth` wide and wide enough for each label beside its hint.
class KeyHintMenu : public QMenu {
    Q_OBJECT
public:
    static constexpr int hintPixelSize = 12;
    static constexpr qreal hintOpacity = 0.45;
    // Between a label and its hint.
    static constexpr int hintGap = 24;

    explicit KeyHintMenu(int minimumWidth, QWidget *parent = nullptr);

    static void setKeyHint(QAction *action, const QString &hint);
    static QString keyHint(const QAction *action);

    // Where the hint of `action` is drawn; empty when it has none.
    QRect hintRect(const QAction *action) const;
    QFont hintFont() const;

protected:
    void actionEvent(QActionEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void makeRoomForHints();

    int m_minimumWidth;
    bool m_roomMade = false;
};

} // namespace widgets
