#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

namespace l10n {
class AppLocalizations;
}

namespace shell {

struct ShortcutRow {
    QStringList keys; // one key cap each; key names are not translated
    QString description;
    bool operator==(const ShortcutRow &) const = default;
};

struct ShortcutSection {
    QString title;
    QList<ShortcutRow> rows;
    bool operator==(const ShortcutSection &) const = default;
};

// The legend in its order. Each description tells what the key does: the canvas closes the
// shutter on I ("OSH:1") and opens it on O ("OSH:0").
QList<ShortcutSection> shortcutSections(const l10n::AppLocalizations &texts);

// One key in monospace on a small bordered cap.
class ShortcutKeyCap : public QWidget {
    Q_OBJECT
public:
    explicit ShortcutKeyCap(const QString &key, QWidget *parent = nullptr);
    QString key() const { return m_key; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QString m_key;
};

class KeyboardShortcutsDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int width = 560;
    static constexpr int height = 620;

    explicit KeyboardShortcutsDialog(QWidget *parent = nullptr);

    // Help menu: opens the legend modally.
    static void open(QWidget *parent);
};

} // namespace shell
