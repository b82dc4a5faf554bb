#pragma once
#include <QString>
#include <QStringList>
#include <QUrl>
#include <optional>

#include "Framework/ViewController.h"
#include "Platform/AppError.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vireloom {

enum class MailComposeResult { cancelled, saved, sent, failed };

class MailComposer;

// Told once when the user finishes with a composer.
class MailComposeDelegate {
public:
    virtual ~MailComposeDelegate() = default;
    virtual void mailComposeController(MailComposer& composer, MailComposeResult result,
                                       const std::optional<AppError>& error) = 0;
};

// A small compose screen (To, Subject, plain-text body). Send hands the mail to the desktop's mail
// program as a mailto: link whose every field is percent-encoded; Cancel drops it.
class MailComposer : public ViewController {
    Q_OBJECT
public:
    MailComposer();

    // Whether mail can be handed over: VIRELOOM_MAIL_AVAILABLE ("1" or "0") when set, else whether
    // the desktop has a program for mailto: links.
    static bool canSendMail();

    MailComposeDelegate* mailComposeDelegate = nullptr;

    void setToRecipients(const QStringList& recipients);
    void setSubject(const QString& subject);
    void setMessageBody(const QString& plainText);
    QStringList toRecipients() const;
    QString subject() const;
    QString messageBody() const;

    // The link Send opens for what the fields hold now.
    QUrl mailtoUrl() const;
    static QUrl mailtoUrl(const QStringList& to, const QString& subject, const QString& body);

    // What the buttons do (tests call them too). Each reports once to the delegate.
    void send();
    void cancel();

    // Tests: the next composer that appears answers by itself with `result` (sent or cancelled
    // run Send or Cancel).
    static void setNextAnswerForTesting(std::optional<MailComposeResult> result);

    QLineEdit* toField() const { return toField_; }
    QLineEdit* subjectField() const { return subjectField_; }
    QPlainTextEdit* bodyField() const { return bodyField_; }
    QPushButton* sendButton() const { return sendButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }

protected:
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

private:
    void finish(MailComposeResult result, std::optional<AppError> error = std::nullopt);

    QStringList to_;
    QString subject_;
    QString body_;
    QLineEdit* toField_ = nullptr;
    QLineEdit* subjectField_ = nullptr;
    QPlainTextEdit* bodyField_ = nullptr;
    QPushButton* sendButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    bool finished_ = false;
};

}  // namespace vireloom
