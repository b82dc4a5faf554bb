/*
 * The compose screen keeps To, Subject and body in plain members until viewDidLoad builds the
 * editors. From then on, the getters read the editors and the setters write to both. Send turns
 * the current values into a mailto: link and hands it to DesktopOpener, while Cancel reports
 * cancelled. Both end in finish, which tells the delegate at most once because finished_ is set
 * first. An answer stored with setNextAnswerForTesting is taken by the next composer whose
 * viewDidAppear runs, and it is replayed on the main scheduler.
 */
#include "MailComposer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Desktop/DesktopOpener.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
// Shared by all composers; viewDidAppear clears it after reading, so one stored value answers
// exactly one appearance.
std::optional<MailComposeResult> gNextAnswer;

// `keep` lists bytes left as they are. With the default empty list, everything but letters, digits
// and "-._~" is escaped, including ',', '&', '?' and '='.
QByteArray encoded(const QString& text, const QByteArray& keep = {}) {
    return QUrl::toPercentEncoding(text, keep);
}
}  // namespace

MailComposer::MailComposer() = default;

// A non-empty variable decides alone: "1" or "true" in any case gives true, and any other value,
// such as "0" or "yes", gives false. Only when it is unset or empty is the desktop asked for a
// mailto handler.
bool MailComposer::canSendMail() {
    const QString setting = qEnvironmentVariable("VIRELOOM_MAIL_AVAILABLE");
    if (!setting.isEmpty()) return setting == "1" || setting.compare("true", Qt::CaseInsensitive) == 0;
    return DesktopOpener::hasHandlerFor("mailto");
}

void MailComposer::setNextAnswerForTesting(std::optional<MailComposeResult> result) { gNextAnswer = result; }

// Before viewDidLoad only to_ changes; afterwards the field text is rewritten too, joined with ",
// ".
void MailComposer::setToRecipients(const QStringList& recipients) {
    to_ = recipients;
    if (toField_) toField_->setText(to_.join(", "));
}

void MailComposer::setSubject(const QString& subject) {
    subject_ = subject;
    if (subjectField_) subjectField_->setText(subject_);
}

void MailComposer::setMessageBody(const QString& plainText) {
    body_ = plainText;
    if (bodyField_) bodyField_->setPlainText(body_);
}

// Once the field exists, its text wins over to_. It is split on commas, each part is trimmed and
// blank parts are dropped, so "a@x, ,b@y," gives ["a@x", "b@y"].
QStringList MailComposer::toRecipients() const {
    if (!toField_) return to_;
    QStringList out;
    for (const QString& part : toField_->text().split(',', Qt::SkipEmptyParts))
        if (!part.trimmed().isEmpty()) out << part.trimmed();
    return out;
}

QString MailComposer::subject() const { return subjectField_ ? subjectField_->text() : subject_; }

QString MailComposer::messageBody() const { return bodyField_ ? bodyField_->toPlainText() : body_; }

QUrl MailComposer::mailtoUrl() const { return mailtoUrl(toRecipients(), subject(), messageBody()); }

QUrl MailComposer::mailtoUrl(const QStringList& to, const QString& subject, const QString& body) {
    // Every field is percent-encoded whole, so no text in it can end the field or add a header or a
    // recipient. Line breaks travel as CR LF.
    QByteArray link = "mailto:";
    QList<QByteArray> addresses;
    // "@" stays literal so addresses read normally, while a comma inside one address becomes %2C,
    // so only the join's commas separate recipients.
    for (const QString& address : to) addresses << encoded(address, "@");
    link += addresses.join(',');
    QString crlfBody = body;
    // Existing CR LF pairs are collapsed first so they are not doubled; for example, "a\r\nb\nc"
    // becomes "a\r\nb\r\nc".
    crlfBody.replace("\r\n", "\n").replace('\n', "\r\n");
    link += "?subject=" + encoded(subject) + "&body=" + encoded(crlfBody);
    // The bytes are already percent-encoded, so they are parsed as they stand rather than encoded
    // a second time.
    return QUrl::fromEncoded(link, QUrl::StrictMode);
}

// The editors start from whatever the setters stored earlier, so the setters may be called before
// or after the view loads.
void MailComposer::viewDidLoad() {
    QWidget* root = view();
    root->setObjectName("mailComposer");
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(
        "QWidget#mailComposer { background: white; }"
        "QLabel { color: #8a8a8e; font-size: 15px; }"
        "QLabel#mailTitle { color: black; font-size: 17px; font-weight: bold; }"
        "QLineEdit, QPlainTextEdit { border: none; border-bottom: 1px solid #d0d0d5; font-size: 15px; color: black;"
        " background: white; padding: 8px 0; }"
        "QPushButton { border: none; font-size: 17px; color: #007aff; padding: 8px; }"
        "QPushButton#mailSend { font-weight: bold; }");
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(4);

    auto* bar = new QHBoxLayout;
    cancelButton_ = new QPushButton("Cancel", root);
    auto* title = new QLabel("New Message", root);
    title->setObjectName("mailTitle");
    title->setAlignment(Qt::AlignCenter);
    sendButton_ = new QPushButton("Send", root);
    sendButton_->setObjectName("mailSend");
    bar->addWidget(cancelButton_);
    bar->addWidget(title, 1);
    bar->addWidget(sendButton_);
    column->addLayout(bar);

    auto field = [&](const QString& label, QWidget* editor) {
        auto* row = new QHBoxLayout;
        auto* l = new QLabel(label, root);
        row->addWidget(l);
        row->addWidget(editor, 1);
        column->addLayout(row);
    };
    // From here on, the getters read these widgets instead of to_, subject_ and body_.
    toField_ = new QLineEdit(to_.join(", "), root);
    subjectField_ = new QLineEdit(subject_, root);
    field("To:", toField_);
    field("Subject:", subjectField_);
    bodyField_ = new QPlainTextEdit(root);
    bodyField_->setPlainText(body_);
    bodyField_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    column->addWidget(bodyField_, 1);

    connect(sendButton_, &QPushButton::clicked, this, [this] { send(); });
    connect(cancelButton_, &QPushButton::clicked, this, [this] { cancel(); });
}

// The stored answer is cleared here so later composers appear normally. It runs later on the main
// scheduler, and QPointer skips it if the composer is destroyed by then. Saved or failed answers
// go straight to finish with no error.
void MailComposer::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    if (!gNextAnswer) return;
    const MailComposeResult answer = *gNextAnswer;
    gNextAnswer.reset();
    QPointer<MailComposer> self(this);
    sharedSchedulers().main->schedule([self, answer] {
        if (!self) return;
        if (answer == MailComposeResult::sent)
            self->send();
        else if (answer == MailComposeResult::cancelled)
            self->cancel();
        else
            self->finish(answer);
    });
}

// Returning here keeps a second click from opening the mail program again. "sent" only means
// DesktopOpener could open the link.
void MailComposer::send() {
    if (finished_) return;
    if (DesktopOpener::open(mailtoUrl()))
        finish(MailComposeResult::sent);
    else
        finish(MailComposeResult::failed, AppError{"MailComposer", -1, "The mail program could not be opened."});
}

void MailComposer::cancel() { finish(MailComposeResult::cancelled); }

// finished_ is set before the delegate call, so a send or cancel made from inside the callback is
// ignored.
void MailComposer::finish(MailComposeResult result, std::optional<AppError> error) {
    if (finished_) return;
    finished_ = true;
    if (mailComposeDelegate) mailComposeDelegate->mailComposeController(*this, result, error);
}

}  // namespace vireloom
