#include "admin/ui/about_panel.h"

#include "l10n/app_localizations.h"
#include "platform/product_version.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/theme_roles.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QScrollArea>
#include <QSvgRenderer>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace admin {

namespace {

QPixmap appIcon(int side, qreal devicePixelRatio)
{
    QPixmap pixmap(QSize(side, side) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);
    QSvgRenderer renderer(u":/about/kestrava.svg"_s);
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(0, 0, side, side));
    return pixmap;
}

} // namespace

AboutPanel::AboutPanel(QWidget *parent)
    : QDialog(parent, Qt::Popup | Qt::FramelessWindowHint)
{
    setObjectName(u"aboutPanel"_s);
    setFixedWidth(panelWidth);
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);

    auto *column = new QVBoxLayout(this);
    // Inside the one-pixel border that paintEvent draws.
    column->setContentsMargins(1, 1, 1, 1);
    column->setSpacing(0);

    auto *header = new QHBoxLayout;
    header->setContentsMargins(20, 12, 12, 12);
    m_title = widgets::makePlainLabel({}, this, 16, QFont::DemiBold);
    m_close = new widgets::CompactIconButton(
        u"close"_s, l10n::AppLocalizations::of(this).closeLabel(), [this] { close(); }, this);
    header->addWidget(m_title);
    header->addStretch();
    header->addWidget(m_close);
    column->addLayout(header);
    column->addWidget(widgets::makeDivider(this));

    // Everything below the header scrolls when the screen is too short for it.
    auto *scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setStyleSheet(u"QScrollArea { background: transparent; }"_s);
    scroll->viewport()->setAutoFillBackground(false);
    auto *body = new QWidget(scroll);
    body->setObjectName(u"aboutBody"_s);
    body->setStyleSheet(u"#aboutBody { background: transparent; }"_s);
    auto *content = new QVBoxLayout(body);
    content->setContentsMargins(20, 16, 20, 20);
    content->setSpacing(14);

    auto *identity = new QHBoxLayout;
    identity->setSpacing(14);
    auto *icon = new QLabel(body);
    icon->setPixmap(appIcon(iconSide, devicePixelRatioF()));
    icon->setFixedSize(iconSide, iconSide);
    identity->addWidget(icon, 0, Qt::AlignTop);
    auto *names = new QVBoxLayout;
    names->setSpacing(2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(8);
    QLabel *product = widgets::makePlainLabel({}, body, 20, QFont::Bold);
    product->setText(u"kestrava"_s);
    m_version = widgets::makePlainLabel({}, body, 14, QFont::DemiBold);
    m_version->setObjectName(u"version"_s);
    m_version->setText(platform::productVersion());
    m_version->setStyleSheet(u"color: %1;"_s.arg(roles.primary.name()));
    nameRow->addWidget(product, 0, Qt::AlignBaseline);
    nameRow->addWidget(m_version, 0, Qt::AlignBaseline);
    nameRow->addStretch();
    names->addLayout(nameRow);
    m_subtitle = widgets::makePlainLabel({}, body, 12);
    m_subtitle->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    names->addWidget(m_subtitle);
    identity->addLayout(names, 1);
    content->addLayout(identity);

    content->addWidget(widgets::makeDivider(body));
    m_description = widgets::makePlainLabel({}, body, 13);
    m_description->setObjectName(u"description"_s);
    m_description->setWordWrap(true);
    content->addWidget(m_description);
    content->addStretch();

    scroll->setWidget(body);
    column->addWidget(scroll, 1);

    retranslate();
    const QScreen *screen = parent ? parent->screen() : QGuiApplication::primaryScreen();
    if (screen)
        setMaximumHeight(int(screen->availableGeometry().height() * maxHeightShare));
    // Header, divider, body and the border; the body scrolls only when the screen is shorter.
    const int natural = header->sizeHint().height() + 1 + body->sizeHint().height() + 2;
    setFixedHeight(qMin(maximumHeight(), natural));
}

void AboutPanel::openAbout(QWidget *parent)
{
    auto *panel = new AboutPanel(parent);
    panel->setAttribute(Qt::WA_DeleteOnClose);
    if (parent) {
        const QRect area = parent->window()->geometry();
        panel->move(area.center() - panel->rect().center());
    }
    panel->show();
}

void AboutPanel::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    // A frameless popup has no window border of its own.
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    QPainter painter(this);
    painter.fillRect(rect(), roles.surface);
    painter.setPen(roles.outline);
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void AboutPanel::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QDialog::changeEvent(event);
}

void AboutPanel::retranslate()
{
    const l10n::AppLocalizations &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.about());
    m_title->setText(messages.about());
    m_subtitle->setText(messages.projectorManagementSoftware());
    m_description->setText(messages.aboutDescription());
}

} // namespace admin
