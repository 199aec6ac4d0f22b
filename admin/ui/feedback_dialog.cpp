/*
 * Builds and runs a modal form that collects a kind, a message and image attachments, posts them
 * through the site client and then swaps to a page with the ticket number. Handlers change the
 * state members (chosen kind, attachments, error text, sending flag, ticket number) and then call
 * rebuild(), which carries that state into the widgets and refits the height. Fixed texts come
 * from retranslate() instead, so a language change runs both. Picking images and sending are
 * coroutines during which the dialog may be closed and destroyed, so each checks a QPointer to it
 * after waiting and before touching members.
 */
#include "admin/ui/feedback_dialog.h"

#include "admin/display_text.h"
#include "admin/feedback/feedback_tickets.h"
#include "admin/feedback/site_api_client.h"
#include "admin/ui/feedback_parts.h"
#include "admin/ui/my_feedback_dialog.h"
#include "admin/update/update_manifest.h"
#include "core/detached_task.h"
#include "l10n/app_localizations.h"
#include "widgets/compact_icon_button.h"
#include "widgets/dialog_kit.h"
#include "widgets/file_dialog_language.h"
#include "widgets/outside_click.h"
#include "widgets/icons.h"
#include "widgets/message_bar.h"
#include "widgets/online_dot.h"
#include "widgets/theme_roles.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QSysInfo>
#include <QToolButton>
#include <QVBoxLayout>

#include <memory>

using namespace Qt::StringLiterals;

namespace admin {

namespace {
constexpr int messageLines = 6;
constexpr int chipNameWidth = 150;
constexpr int successIconSide = 56;

// Gives the language tag of the localization scope found for the context, or "en" when there is
// none, so a submission always carries a locale.
QString localeTag(const QObject *context)
{
    const l10n::LocalizationScope *scope = l10n::LocalizationScope::find(context);
    return scope ? scope->locale().toLanguageTag() : u"en"_s;
}
} // namespace

// Waits for the finished signal instead of running a nested event loop, so the caller resumes with
// the result. Cancelling and losing the dialog both give an empty list.
QCoro::Task<QStringList> pickImageFiles(QWidget *owner)
{
    // The owner can destroy its child dialog during the wait; the guarded pointer turns null then,
    // and the check after the wait relies on that.
    QPointer<QFileDialog> dialog = new QFileDialog(owner);
    widgets::followProgramLanguage(*dialog, l10n::AppLocalizations::of(owner).fileTypeFolder());
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setNameFilter(l10n::AppLocalizations::of(owner).imageFileType() + u" (*.png *.jpg *.jpeg *.webp *.bmp *.gif)"_s);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    if (!dialog)
        co_return QStringList();
    // The dialog has no delete-on-close attribute, so it is freed here. The file list is read
    // before the local goes out of scope, and deleting the child also detaches it from its owner.
    std::unique_ptr<QFileDialog> owned(dialog.data());
    co_return result == QDialog::Accepted ? owned->selectedFiles() : QStringList();
}

// The order matters: the stack must exist before the pages, which take it as parent, and the texts
// must be set before rebuild() measures the height. The form has to be added first, because
// rebuild() addresses the form as page 0 and the success page as page 1.
FeedbackDialog::FeedbackDialog(FeedbackScreens screens, QWidget *parent)
    : QDialog(parent)
    , m_screens(std::move(screens))
{
    setObjectName(u"FeedbackDialog"_s);
    setModal(true);
    setFixedWidth(dialogWidth);

    auto *column = new QVBoxLayout(this);
    // The top margin of 12 and the spacing of 8 are repeated as plain numbers in fitHeight();
    // change them together.
    column->setContentsMargins(0, 12, 0, 0);
    column->setSpacing(8);
    const DialogHeader header = addDialogHeader(column, this);
    m_title = header.title;
    m_close = header.close;

    QScrollArea *scroll = makeBodyScroll(this);
    m_views = new QStackedWidget(scroll);
    m_views->addWidget(buildForm());
    m_views->addWidget(buildSuccess());
    scroll->setWidget(m_views);
    column->addWidget(scroll, 1);

    retranslate();
    rebuild();
}

// Creates the widgets with empty texts, to be filled by retranslate(). The error and attachment
// notes get their visibility from rebuild().
QWidget *FeedbackDialog::buildForm()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *form = new QWidget(m_views);
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(24, 12, 24, 16);
    column->setSpacing(10);

    m_intro = widgets::makePlainLabel({}, form, 14, QFont::Bold);
    m_intro->setWordWrap(true);
    column->addWidget(m_intro);

    auto *onlineRow = new QHBoxLayout;
    onlineRow->setSpacing(6);
    onlineRow->addWidget(new widgets::OnlineDot(form), 0, Qt::AlignVCenter);
    m_online = widgets::makePlainLabel({}, form, 12);
    m_online->setStyleSheet(u"color: %1;"_s.arg(QColor(onlineColor).name()));
    onlineRow->addWidget(m_online, 1);
    column->addLayout(onlineRow);

    m_typeLabel = widgets::makePlainLabel({}, form, 13, QFont::DemiBold);
    column->addWidget(m_typeLabel);
    auto *chips = new QHBoxLayout;
    chips->setSpacing(8);
    for (const QString &kind : feedbackKinds) {
        auto *chip = new QPushButton(form);
        chip->setObjectName(u"kind_"_s + kind);
        // Push buttons in a dialog are auto-default unless told otherwise, and Enter could then
        // press a chip.
        chip->setAutoDefault(false);
        chip->setCursor(Qt::PointingHandCursor);
        // The kind is captured by value, since the loop reference is gone by the time of a click.
        connect(chip, &QPushButton::clicked, this, [this, kind] { selectKind(kind); });
        chips->addWidget(chip);
        m_chips.append(chip);
    }
    chips->addStretch(1);
    column->addLayout(chips);

    m_detailsLabel = widgets::makePlainLabel({}, form, 13, QFont::DemiBold);
    column->addWidget(m_detailsLabel);
    m_message = new QPlainTextEdit(form);
    m_message->setObjectName(u"message"_s);
    // Tab moves on to the next control instead of entering a tab character, so the keyboard can
    // leave the field.
    m_message->setTabChangesFocus(true);
    setHeightInLines(m_message, messageLines);
    limitPlainText(m_message, maxFeedbackLength);
    column->addWidget(m_message);
    m_counter = widgets::makePlainLabel({}, form, 11);
    m_counter->setAlignment(Qt::AlignTrailing);
    m_counter->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(m_counter);
    // The size counts UTF-16 units, so an emoji outside the basic plane adds 2 to the counter. The
    // text before the first edit comes from retranslate().
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        m_counter->setText(u"%1 / %2"_s.arg(m_message->toPlainText().size()).arg(maxFeedbackLength));
    });

    m_addScreenshots = new QPushButton(form);
    m_addScreenshots->setObjectName(u"addScreenshots"_s);
    widgets::setButtonVariant(m_addScreenshots, widgets::ButtonVariant::outlined);
    m_addScreenshots->setAutoDefault(false);
    m_addScreenshots->setIcon(widgets::tintedIcon(u"add"_s, roles.primary, 16));
    m_addScreenshots->setMinimumHeight(40);
    connect(m_addScreenshots, &QPushButton::clicked, this,
        [this] { core::startDetached([this] { return pickScreenshots(); }, u"feedback screenshots"_s); });
    column->addWidget(m_addScreenshots);
    m_attachmentRow = new QWidget(form);
    m_attachmentLayout = new QHBoxLayout(m_attachmentRow);
    m_attachmentLayout->setContentsMargins(0, 0, 0, 0);
    m_attachmentLayout->setSpacing(8);
    column->addWidget(m_attachmentRow);
    m_attachmentNote = widgets::makePlainLabel({}, form, 12);
    m_attachmentNote->setObjectName(u"attachmentNote"_s);
    m_attachmentNote->setWordWrap(true);
    m_attachmentNote->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
    column->addWidget(m_attachmentNote);

    m_error = widgets::makePlainLabel({}, form, 13);
    m_error->setObjectName(u"error"_s);
    m_error->setWordWrap(true);
    m_error->setStyleSheet(u"color: %1;"_s.arg(roles.error.name()));
    column->addWidget(m_error);

    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_myFeedback = widgets::makeButton({}, widgets::ButtonVariant::text, form);
    m_myFeedback->setObjectName(u"myFeedback"_s);
    // From the form the list replaces this dialog; from the success page it opens on top and this
    // dialog stays.
    connect(m_myFeedback, &QPushButton::clicked, this, [this] { openMyFeedback(true); });
    m_submit = new BusyButton(form);
    m_submit->setObjectName(u"submit"_s);
    widgets::setButtonVariant(m_submit, widgets::ButtonVariant::filled);
    m_submit->setAutoDefault(false);
    widgets::setConfirmingButton(m_submit);
    m_submit->setMinimumWidth(96);
    connect(m_submit, &QPushButton::clicked, this,
        [this] { core::startDetached([this] { return submitFeedback(); }, u"feedback submit"_s); });
    buttons->addWidget(m_myFeedback);
    buttons->addWidget(m_submit);
    column->addLayout(buttons);
    return form;
}

// The title stays empty until rebuild() has a ticket number to put in it.
QWidget *FeedbackDialog::buildSuccess()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    auto *success = new QWidget(m_views);
    auto *column = new QVBoxLayout(success);
    column->setContentsMargins(24, 32, 24, 24);
    column->setSpacing(12);
    column->addStretch(1);
    m_successIcon = new QLabel(success);
    m_successIcon->setPixmap(widgets::iconPixmap(u"check"_s, roles.primary, successIconSide, devicePixelRatioF()));
    m_successIcon->setAlignment(Qt::AlignCenter);
    column->addWidget(m_successIcon);
    m_successTitle = widgets::makePlainLabel({}, success, 16, QFont::Bold);
    m_successTitle->setObjectName(u"successTitle"_s);
    m_successTitle->setAlignment(Qt::AlignCenter);
    // Lets the user select and copy the ticket number.
    m_successTitle->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(m_successTitle);
    m_successNote = widgets::makePlainLabel({}, success, 12);
    m_successNote->setAlignment(Qt::AlignCenter);
    m_successNote->setStyleSheet(u"color: %1;"_s.arg(roles.secondaryText.name()));
    column->addWidget(m_successNote);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_myFeedbackSuccess = widgets::makeButton({}, widgets::ButtonVariant::outlined, success);
    m_myFeedbackSuccess->setObjectName(u"myFeedbackSuccess"_s);
    connect(m_myFeedbackSuccess, &QPushButton::clicked, this, [this] { openMyFeedback(false); });
    m_closeSuccess = widgets::makeButton({}, widgets::ButtonVariant::filled, success);
    m_closeSuccess->setObjectName(u"closeSuccess"_s);
    connect(m_closeSuccess, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(m_myFeedbackSuccess);
    buttons->addWidget(m_closeSuccess);
    buttons->addStretch(1);
    column->addLayout(buttons);
    column->addStretch(1);
    return success;
}

// Returns at once, with the dialog owning itself: it is deleted when closed. It is attached to the
// parent's top-level window, or to nothing when the parent is null.
void FeedbackDialog::openFeedback(QWidget *parent, const FeedbackScreens &screens)
{
    auto *dialog = new FeedbackDialog(screens, parent ? parent->window() : nullptr);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    widgets::closeOnOutsideClick(dialog, widgets::OutsideClick::keepsEdits);
    dialog->open();
}

QPushButton *FeedbackDialog::submitButton() const
{
    return m_submit;
}

// An unknown kind leaves the current choice as it was.
void FeedbackDialog::selectKind(const QString &kind)
{
    if (!feedbackKinds.contains(kind))
        return;
    m_kind = kind;
    rebuild();
}

// An index outside the list is ignored. With two images attached only 0 and 1 pass.
void FeedbackDialog::removeImage(int index)
{
    if (index < 0 || index >= m_attached.size())
        return;
    m_attached.removeAt(index);
    // An earlier refusal spoke of a list that has just changed, so its text goes; rebuild() then
    // hides the empty note.
    m_attachmentNote->clear();
    rebuild();
}

// An empty choice, as after a cancel, leaves both the attachments and the note untouched.
QCoro::Task<void> FeedbackDialog::pickScreenshots()
{
    QPointer self = this;
    const QStringList chosen = co_await m_screens.pickImages(this);
    // The pointer is tested first, because everything after this reads or writes members.
    if (!self || chosen.isEmpty())
        co_return;
    QList<ScreenshotCandidate> candidates;
    for (const QString &path : chosen)
        candidates.append(inspectScreenshot(path));
    const ScreenshotPick pick = addScreenshots(m_attached, candidates);
    m_attached = pick.attached;
    m_attachmentNote->clear();
    // Each refusal overwrites the note, so after several the last one remains there. The note
    // becomes visible only with the rebuild() below.
    for (const ScreenshotRefusal refusal : pick.refusals)
        showRefusal(refusal);
    rebuild();
}

QString FeedbackDialog::refusalText(ScreenshotRefusal refusal) const
{
    const auto &messages = l10n::AppLocalizations::of(this);
    switch (refusal) {
    case ScreenshotRefusal::tooLarge:
        return messages.eachScreenshotMust10Mb();
    case ScreenshotRefusal::tooMany:
        return messages.attach3Screenshots();
    case ScreenshotRefusal::notImage:
        return messages.screenshotMustBeImage();
    }
    return {};
}

// Sets the text but not the visibility of the note, so the caller has to run rebuild() afterwards.
void FeedbackDialog::showRefusal(ScreenshotRefusal refusal)
{
    // Beside the field as well as in the notice, which is gone after four seconds.
    const QString text = refusalText(refusal);
    m_attachmentNote->setText(text);
    widgets::showMessageBar(this, text, widgets::MessageBarTimes::notice);
}

// Checks the text, then the attachments, and sends only when both pass. A failed send keeps the
// form and its contents, so the user can submit again.
QCoro::Task<void> FeedbackDialog::submitFeedback()
{
    // A second click while a request is running must not post the same feedback twice.
    if (m_submitting)
        co_return;
    const auto &messages = l10n::AppLocalizations::of(this);
    const std::optional<QString> content = feedbackContentToSend(m_message->toPlainText());
    if (!content) {
        m_errorText = messages.enterLeast5Characters();
        rebuild();
        co_return;
    }
    if (const auto refusal = checkScreenshotsBeforeSending(m_attached)) {
        m_attachmentNote->setText(refusalText(*refusal));
        rebuild();
        co_return;
    }
    // Set before the wait and shown by rebuild(), so the button is already busy while the request
    // runs.
    m_submitting = true;
    m_errorText.reset();
    rebuild();

    // The coroutine holds its own share of the client, which keeps it alive if the dialog and its
    // m_screens are destroyed during the request.
    const std::shared_ptr<const SiteApiClient> client = m_screens.client;
    const FeedbackSender sender { currentAppVersion(), QSysInfo::prettyProductName(), localeTag(this),
        client->installationId() };
    QPointer self = this;
    // The submission is put together before the wait, from the kind and attachments as they are
    // now; later changes in the form do not reach it.
    FeedbackSubmission submission = makeFeedbackSubmission(sender, m_kind, *content, m_attached);
    const std::optional<QCborMap> answer = co_await client->postFeedbackMultipart(std::move(submission));
    if (!self)
        co_return; // closed while sending: the answer is dropped
    m_submitting = false;
    // The answer is optional and is dereferenced only after feedbackAnswerOk() has accepted it. A
    // ticket number makes rebuild() switch pages, an error text keeps the form.
    if (feedbackAnswerOk(answer))
        m_ticketNo = feedbackText(answer->value(u"ticket_no"_s));
    else
        m_errorText = feedbackAnswerMessage(answer, l10n::AppLocalizations::of(this).submissionFailedTryAgainLater());
    rebuild();
}

// When this dialog closes, the next one needs the parent as its owner, since a child of this
// dialog would be destroyed along with it.
void FeedbackDialog::openMyFeedback(bool closeThis)
{
    QWidget *owner = closeThis ? parentWidget() : this;
    // Copied before close(), which schedules the deletion of a dialog opened through
    // openFeedback().
    const FeedbackScreens screens = m_screens;
    if (closeThis)
        close();
    MyFeedbackDialog::openMyFeedback(owner, screens);
}

// Sets the texts that do not depend on state. The success title holds the ticket number and is
// therefore left to rebuild().
void FeedbackDialog::retranslate()
{
    const auto &messages = l10n::AppLocalizations::of(this);
    setWindowTitle(messages.feedback());
    m_title->setText(messages.feedback());
    m_intro->setText(messages.tellUsAboutProblemRan());
    m_online->setText(messages.onlineFeedbackChannelConnected());
    m_typeLabel->setText(messages.feedbackType());
    // The labels must follow the order of feedbackKinds, from which the chips were made. A kind
    // without a label here would get an empty button text, because value() returns an empty string
    // past the end.
    const QStringList labels { messages.usageIssue(), messages.featureRequest(), messages.other() };
    for (int i = 0; i < m_chips.size(); ++i)
        widgets::setButtonText(m_chips[i], labels.value(i));
    m_detailsLabel->setText(messages.details());
    m_message->setPlaceholderText(messages.describeStepsWhatSawHow());
    m_addScreenshots->setText(widgets::escapedMnemonic(messages.addScreenshotsOptional3()));
    widgets::setButtonText(m_myFeedback, messages.myFeedback());
    widgets::setButtonText(m_submit, messages.submit());
    m_successNote->setText(messages.repliesSyncMyFeedbackAbout());
    widgets::setButtonText(m_myFeedbackSuccess, messages.myFeedback());
    widgets::setButtonText(m_closeSuccess, messages.closeLabel());
    m_counter->setText(u"%1 / %2"_s.arg(m_message->toPlainText().size()).arg(maxFeedbackLength));
}

// Can be called after any state change, as it derives the widgets from the members each time.
// fitHeight() must come last: it measures the current page, with its notes shown or hidden and its
// attachment chips in place.
void FeedbackDialog::rebuild()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setStyleSheet(feedbackChipStyle(feedbackKinds.value(i) == m_kind, roles.primary, roles.outline));
    m_error->setText(m_errorText.value_or(QString()));
    m_error->setVisible(m_errorText.has_value());
    m_attachmentNote->setVisible(!m_attachmentNote->text().isEmpty());
    m_submit->setBusy(m_submitting);
    rebuildAttachments();
    // Once there is a ticket number the success page is shown, and nothing in this function leads
    // back to the form.
    if (m_ticketNo) {
        m_successTitle->setText(
            l10n::AppLocalizations::of(this).submittedTicket(cutForDisplay(*m_ticketNo, shownShortChars)));
        m_views->setCurrentIndex(1);
        // The stack is as tall as its tallest page unless the hidden form stops counting.
        m_views->widget(0)->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    }
    fitHeight();
}

void FeedbackDialog::fitHeight()
{
    // As tall as the form, up to most of the screen; the body scrolls beyond that.
    QWidget *body = m_views->currentWidget();
    // Applies pending layout changes first, so the measurement includes texts and visibility set
    // just before.
    body->layout()->activate();
    // Title height plus 29 for the space around it: 12 is the top margin and 8 the column spacing.
    // A title of 24 and content of 500 give 53 + 500 + 24 = 577 before the screen limit.
    const int header = m_title->sizeHint().height() + 12 + 8 + 1 + 8;
    QLayout *layout = body->layout();
    // Wrapped labels grow taller as the width shrinks, so the height is asked for at the dialog's
    // width where the layout supports that.
    const int content
        = layout->hasHeightForWidth() ? layout->totalHeightForWidth(dialogWidth) : layout->totalSizeHint().height();
    int wanted = header + content + 24;
    if (const QScreen *screen = this->screen())
        wanted = qMin(wanted, int(screen->availableGeometry().height() * maxScreenShare));
    resize(dialogWidth, wanted);
}

// Drops the old chips and makes new ones, so that the index in each remove button matches the list
// again. After removing image 0 of three, the former 1 and 2 become 0 and 1.
void FeedbackDialog::rebuildAttachments()
{
    const widgets::ThemeRoles roles = widgets::ThemeRoles::of(this);
    // Taking index 0 repeatedly works because the remaining items move down, and a null item ends
    // the loop. Deleting a layout item does not delete its widget, hence the separate step; the
    // trailing stretch has no widget.
    while (QLayoutItem *item = m_attachmentLayout->takeAt(0)) {
        if (QWidget *chip = item->widget())
            chip->deleteLater();
        delete item;
    }
    for (int i = 0; i < m_attached.size(); ++i) {
        auto *chip = new QFrame(m_attachmentRow);
        chip->setObjectName(u"attachment"_s);
        // The name selector keeps the border on the frame, off the label and button inside it.
        chip->setStyleSheet(u"#attachment { border: 1px solid %1; border-radius: 8px; }"_s.arg(roles.outline.name()));
        auto *row = new QHBoxLayout(chip);
        row->setContentsMargins(10, 2, 4, 2);
        row->setSpacing(4);
        const QString name = feedbackImageName(m_attached.at(i), i);
        auto *label = widgets::makePlainLabel({}, chip, 12);
        // Cutting in the middle keeps the start of the name and its extension readable within 150
        // pixels; the tooltip has the full name.
        label->setText(label->fontMetrics().elidedText(name, Qt::ElideMiddle, chipNameWidth));
        label->setToolTip(name);
        row->addWidget(label);
        auto *remove = new QToolButton(chip);
        remove->setObjectName(u"removeAttachment"_s);
        remove->setAutoRaise(true);
        remove->setIcon(widgets::tintedIcon(u"close"_s, roles.onSurface, 12));
        // Queued: the chip that holds the button goes with the rebuild.
        connect(remove, &QToolButton::clicked, this, [this, i] {
            QMetaObject::invokeMethod(this, [this, i] { removeImage(i); }, Qt::QueuedConnection);
        });
        row->addWidget(remove);
        m_attachmentLayout->addWidget(chip);
    }
    // The stretch keeps the chips together at the leading edge and is taken out with them on the
    // next rebuild.
    m_attachmentLayout->addStretch(1);
    m_attachmentRow->setVisible(!m_attached.isEmpty());
}

// The title is tested first because retranslate() dereferences it. rebuild() follows to renew the
// success title and to refit the height, as translated texts can wrap differently.
void FeedbackDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange && m_title) {
        retranslate();
        rebuild();
    }
    QDialog::changeEvent(event);
}

} // namespace admin
