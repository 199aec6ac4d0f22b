#include "widgets/dialog_kit.h"

#include "widgets/theme_roles.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace widgets {

namespace {
constexpr int headingPixelSize = 18;
} // namespace

QString escapedMnemonic(QString text)
{
    return text.replace(u'&', u"&&"_s);
}

QPushButton *makeButton(const QString &text, ButtonVariant variant, QWidget *parent)
{
    auto *button = new QPushButton(escapedMnemonic(text), parent);
    button->setAutoDefault(false);
    setButtonVariant(button, variant);
    return button;
}

void setButtonVariant(QPushButton *button, ButtonVariant variant)
{
    switch (variant) {
    case ButtonVariant::outlined:
        button->setProperty("variant", QVariant());
        break;
    case ButtonVariant::text:
        button->setProperty("variant", u"text"_s);
        break;
    case ButtonVariant::filled:
        button->setProperty("variant", u"filled"_s);
        break;
    case ButtonVariant::danger:
        button->setProperty("variant", u"danger"_s);
        break;
    }
    // A button already styled takes its new variant only when polished again.
    if (button->testAttribute(Qt::WA_WState_Polished)) {
        button->style()->unpolish(button);
        button->style()->polish(button);
    }
}

void setButtonText(QPushButton *button, const QString &text)
{
    button->setText(escapedMnemonic(text));
}

Divider::Divider(QWidget *parent)
    : QFrame(parent)
{
    setFrameShape(QFrame::NoFrame);
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter(this).fillRect(rect(), ThemeRoles::of(this).line);
}

QFrame *makeDivider(QWidget *parent)
{
    return new Divider(parent);
}

QLabel *makePlainLabel(const QString &text, QWidget *parent, int pixelSize, QFont::Weight weight)
{
    auto *label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    if (pixelSize > 0 || weight != QFont::Normal) {
        QFont font = label->font();
        if (pixelSize > 0)
            font.setPixelSize(pixelSize);
        font.setWeight(weight);
        label->setFont(font);
    }
    return label;
}

QLabel *makeHeading(const QString &text, QWidget *parent)
{
    return makePlainLabel(text, parent, headingPixelSize, QFont::DemiBold);
}

QFont withRelativeSize(QFont font, const QFont &reference, qreal factor)
{
    if (reference.pixelSize() > 0)
        font.setPixelSize(std::max(1, qRound(reference.pixelSize() * factor)));
    else if (reference.pointSizeF() > 0)
        font.setPointSizeF(reference.pointSizeF() * factor);
    return font;
}

} // namespace widgets
