#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include "Desktop/MailComposer.h"

namespace vireloom {

// The app's one gateway to the mail composer. It hands out at most one composer at a time and
// dismisses it when the user is done, unless the caller gave a completion of its own. Where mail
// cannot be sent it opens a bare "mailto:" link instead.
class MailController : public MailComposeDelegate {
public:
    using CompletionHandler =
        std::function<void(MailComposer& composer, MailComposeResult result, const std::optional<AppError>& error)>;

    static MailController& shared();

    // A new composer with this controller as its delegate (the one held before is dismissed), or
    // none after opening "mailto:" when mail cannot be sent.
    std::shared_ptr<MailComposer> makeMailComposer(CompletionHandler completion = {});
    // The composer handed out last, while it is open.
    std::shared_ptr<MailComposer> heldComposer() const { return composer_; }

    void mailComposeController(MailComposer& composer, MailComposeResult result,
                               const std::optional<AppError>& error) override;

    // The support mail every caller writes: to the configured support address, this subject and
    // this plain-text body (an empty first line, the dashes, then name, version, code, description).
    static QString supportSubject(const QString& appName);
    static QString supportBody(const QString& description, const QString& code, const QString& appName,
                               const QString& appVersion);
    static void fillSupportMail(MailComposer& composer, const QString& description, const QString& code);

private:
    MailController() = default;
    void openMailtoFallback();
    void clearMailComposer();

    CompletionHandler completionHandler_;
    std::shared_ptr<MailComposer> composer_;
};

}  // namespace vireloom
