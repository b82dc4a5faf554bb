/*
 * One shared controller hands out composers and acts as their delegate. makeMailComposer dismisses
 * the held composer and drops its completion before storing the new pair. mailComposeController
 * then gives the result to that completion or dismisses the composer itself, and forgets it. The
 * support helpers fill a composer with the configured address, a subject and a body.
 */
#include "MailController.h"

#include <QUrl>
#include <QWidget>

#include "AppValues.h"
#include "Desktop/DesktopOpener.h"
#include "Platform/AppConfig.h"
#include "Platform/SharedInstance.h"

namespace vireloom {

MailController& MailController::shared() {
    // The constructor is private, so the factory calls new directly; the holder is created on
    // first call and never deleted here.
    static auto& instance = *new SharedInstance<MailController>([] { return std::shared_ptr<MailController>(new MailController()); });
    return *instance;
}

std::shared_ptr<MailComposer> MailController::makeMailComposer(CompletionHandler completion) {
    // When mail cannot be handed over, the held composer and its completion stay as they were, and
    // callers receive nullptr.
    if (!MailComposer::canSendMail()) {
        openMailtoFallback();
        return nullptr;
    }
    // This must come before the new completion is stored, because clearMailComposer empties
    // completionHandler_.
    clearMailComposer();
    completionHandler_ = std::move(completion);
    composer_ = std::make_shared<MailComposer>();
    composer_->mailComposeDelegate = this;
    return composer_;
}

void MailController::openMailtoFallback() { DesktopOpener::open(QUrl("mailto:")); }

void MailController::clearMailComposer() {
    if (composer_) composer_->dismiss(true);
    completionHandler_ = nullptr;
    composer_.reset();
}

void MailController::mailComposeController(MailComposer& composer, MailComposeResult result,
                                           const std::optional<AppError>& error) {
    // Keep the composer alive through the handler even if it is the last owner.
    auto keep = composer.shared_from_this();
    if (composer_.get() != &composer) {
        // One handed out earlier and replaced since: it only needs to go.
        composer.dismiss(true);
        return;
    }
    // Taking the handler out before calling it lets a handler that calls makeMailComposer again
    // install a new completion without it being lost.
    auto handler = std::move(completionHandler_);
    completionHandler_ = nullptr;
    if (handler)
        handler(composer, result, error);  // the caller decides how its composer goes
    else
        composer.dismiss(true);
    // Checked again because the handler may have replaced composer_ with a new one, which must
    // stay held.
    if (composer_.get() == &composer) composer_.reset();
}

// For appName "Demo" this gives "Request support on Demo".
QString MailController::supportSubject(const QString& appName) { return "Request support on " + appName; }

QString MailController::supportBody(const QString& description, const QString& code, const QString& appName,
                                    const QString& appVersion) {
    return "\n---\nApp Name: " + appName + "\nVersion: " + appVersion + "\nError code: " + code +
           "\nError decription: " + description;
}

// Overwrites all three fields of the composer, with a single recipient.
void MailController::fillSupportMail(MailComposer& composer, const QString& description, const QString& code) {
    const QString name = QString::fromStdString(AppValues::appDisplayName());
    composer.setToRecipients({QString::fromStdString(AppConfig::supportEmail())});
    composer.setSubject(supportSubject(name));
    composer.setMessageBody(supportBody(description, code, name, QString::fromStdString(AppValues::appVersion())));
}

}  // namespace vireloom
