#pragma once

#include <QDialog>
#include <QList>
#include <QSize>
#include <QString>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace l10n {
class AppLocalizations;
}

namespace shell {

enum class _BlockKind { bullet, heading, image, tip };

struct TutorialBlock {
    _BlockKind kind = _BlockKind::bullet;
    QString text;
    QString secondText; // a heading's subtitle
    QString imageAssetPath; // "assets/tutorial/..."
    bool isWarning = false;
    bool operator==(const TutorialBlock &) const = default;
};

struct TutorialPage {
    QString title;
    QString subtitle;
    QList<TutorialBlock> blocks;
    bool operator==(const TutorialPage &) const = default;
};

// The five chapters, built from the catalogue of the current language.
QList<TutorialPage> tutorialPages(const l10n::AppLocalizations &texts);

// 980 x 680, less when the screen is smaller (64 px kept free around).
QSize tutorialDialogSize(QSize screen);

// The image of an asset path, from the program's own resources.
QString tutorialImageResource(const QString &assetPath);

// The user guide: chapters on the left, the current one on the right, Back / Next below.
class TutorialDialog : public QDialog {
    Q_OBJECT
public:
    explicit TutorialDialog(QWidget *parent = nullptr);

    int currentPage() const { return m_current; }
    int pageCount() const { return int(m_pages.size()); }
    void showPage(int index);
    void back();
    void next();

    // Help menu: opens the guide modally at the first chapter.
    static void open(QWidget *parent);

private:
    void rebuild();

    QList<TutorialPage> m_pages;
    int m_current = 0;
    QWidget *m_stepList;
    QVBoxLayout *m_steps;
    QLabel *m_stepCounter;
    class TutorialPageScroller *m_body;
    QPushButton *m_back;
    QPushButton *m_next;
};

} // namespace shell
