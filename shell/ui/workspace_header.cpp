#include "shell/ui/workspace_header.h"

#include "core/app_settings_notifier.h"
#include "l10n/app_localizations.h"
#include "shell/shell_actions.h"
#include "shell/ui/toolbars.h"
#include "widgets/busy_spinner.h"
#include "widgets/elided_label.h"
#include "widgets/focus_rules.h"
#include "widgets/icons.h"
#include "widgets/theme_roles.h"
#include "widgets/widget_lifetime.h"

#include <QButtonGroup>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace shell {

namespace {
constexpr std::array viewIcons { "grid", "table", "computer" };
constexpr std::array segmentNames { "first", "middle", "last" };
constexpr int openingTextWidth = 260;
} // namespace

WorkspaceHeader::WorkspaceHeader(ShellActions &actions, ShellScreens screens, QWidget *parent)
    : QWidget(parent)
    , m_actions(actions)
    , m_screens(std::move(screens))
{
    setObjectName(u"WorkspaceHeader"_s);
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(barHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 1);
    row->setSpacing(0);

    m_area = new QScrollArea(this);
    m_area->setWidgetResizable(true);
    m_area->setFrameShape(QFrame::NoFrame);
    m_area->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_area->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_area->viewport()->setAutoFillBackground(false);
    m_area->horizontalScrollBar()->setFixedHeight(6);
    // The toolbar gives way to the view switch, which always stays whole.
    m_area->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_area, 1);
    row->addSpacing(8);

    // A large file takes seconds to read; the window stays usable and says what it is doing.
    m_openingMark = new QWidget(this);
    m_openingMark->setObjectName(u"openingMark"_s);
    auto *mark = new QHBoxLayout(m_openingMark);
    mark->setContentsMargins(0, 0, 12, 0);
    mark->setSpacing(6);
    mark->addWidget(new widgets::BusySpinner(16, m_openingMark));
    m_openingText = new widgets::ElidedLabel(QString(), m_openingMark);
    m_openingText->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_openingText->setMaximumWidth(openingTextWidth);
    mark->addWidget(m_openingText);
    m_openingMark->hide();
    row->addWidget(m_openingMark);

    auto *views = new QButtonGroup(this);
    views->setExclusive(true);
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i) {
        auto *button = new QToolButton(this);
        button->setCheckable(true);
        button->setProperty("segment", QString::fromLatin1(segmentNames[i]));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setIconSize(QSize(16, 16));
        button->setCursor(Qt::PointingHandCursor);
        button->setFixedHeight(30);
        views->addButton(button, int(i));
        row->addWidget(button);
        m_viewButtons[i] = button;
    }
    connect(views, &QButtonGroup::idClicked, this, [this](int id) { m_actions.showView(core::WorkspaceView(id)); });
    connect(&m_actions.settings(), &core::AppSettingsNotifier::changed, this, &WorkspaceHeader::applyView);
    connect(&m_actions.project(), &ProjectStore::openingChanged, this, &WorkspaceHeader::showOpening);
    applyView();
    retranslate();
}

void WorkspaceHeader::showOpening()
{
    const ProjectStore &project = m_actions.project();
    if (project.isOpening()) {
        m_openingText->setText(l10n::AppLocalizations::of(this).openingProject(projectFileName(project.openingPath())));
    }
    m_openingMark->setVisible(project.isOpening());
}

void WorkspaceHeader::applyView()
{
    const core::WorkspaceView view = m_actions.settings().state().workspaceView;
    m_viewButtons[std::size_t(view)]->setChecked(true);
    // Controls and monitoring share one projector toolbar; the computer manager has its own.
    const bool computers = view == core::WorkspaceView::computerManager;
    if (m_toolbar && computers == m_computerToolbar)
        return;
    m_computerToolbar = computers;
    // Made where the area keeps it, so that it is not styled a second time on the way in.
    QWidget *place = m_area->viewport();
    QWidget *toolbar = computers ? static_cast<QWidget *>(new ComputerToolbar(m_actions, m_screens, place))
                                 : new ProjectorToolbar(m_actions, m_screens, place);
    toolbar->setAutoFillBackground(false);
    widgets::discardLater(m_area->takeWidget());
    m_area->setWidget(toolbar);
    widgets::applyPanelFocusRules(m_area);
    m_toolbar = toolbar;
}

void WorkspaceHeader::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    const std::array texts { messages.controls(), messages.monitoring(), messages.computerManagement() };
    // The rounded ends belong to the outer segments whichever way the row runs.
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i) {
        const std::size_t end = rtl ? m_viewButtons.size() - 1 - i : i;
        m_viewButtons[i]->setProperty("segment", QString::fromLatin1(segmentNames[end]));
        m_viewButtons[i]->style()->unpolish(m_viewButtons[i]);
        m_viewButtons[i]->style()->polish(m_viewButtons[i]);
        m_viewButtons[i]->setText(QString(texts[i]).replace(u'&', u"&&"_s));
    }
    tintIcons();
    showOpening();
}

void WorkspaceHeader::tintIcons()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    for (std::size_t i = 0; i < m_viewButtons.size(); ++i)
        m_viewButtons[i]->setIcon(widgets::tintedIcon(QString::fromLatin1(viewIcons[i]), roles.onSurface, 16));
}

void WorkspaceHeader::changeEvent(QEvent *event)
{
    // Colours reach only the icons: the buttons are not styled again for them (the style sheet gives
    // each widget its palette as it is polished).
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::LayoutDirectionChange)
        retranslate();
    else if (event->type() == QEvent::PaletteChange)
        tintIcons();
    QWidget::changeEvent(event);
}

} // namespace shell
