#pragma once
#include <QImage>
#include <QString>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Framework/ViewController.h"

class QPushButton;

namespace vireloom {

// The share sheet of the desktop: a bottom sheet that copies the shared text or picture, or saves
// it to a file the user picks. It closes itself after an action or on Cancel.
class ShareSheet : public ViewController {
    Q_OBJECT
public:
    enum class Activity { copy, saveToFile };

    static std::shared_ptr<ShareSheet> withText(const QString& text);
    static std::shared_ptr<ShareSheet> withImage(const QImage& image);

    QString text() const { return text_; }
    QImage image() const { return image_; }
    bool sharesImage() const { return !image_.isNull(); }

    // Called once when the sheet closes: the activity run (none on cancel) and whether it worked.
    std::function<void(std::optional<Activity> activity, bool completed)> completion;

    // What the buttons do (tests call them too).
    void perform(Activity activity);
    void cancel();

    // Where Save writes: the file the user picks (the desktop's save dialog, opened over the window), or
    // what the hook answers (tests; an empty answer is the user cancelling the dialog).
    using SaveLocationProvider = std::function<QString(const QString& suggestedPath)>;
    static void setSaveLocationProviderForTesting(SaveLocationProvider provider);

    std::vector<QPushButton*> buttons() const { return buttons_; }
    BottomSheetOptions bottomSheetOptions() const override;

    ShareSheet(QString text, QImage image);

protected:
    void viewDidLoad() override;

private:
    // Writes what is shared to `path` and closes; an empty path (the dialog cancelled) keeps the sheet.
    void saveTo(const QString& path);
    void close(std::optional<Activity> activity, bool completed);
    QString text_;
    QImage image_;
    std::vector<QPushButton*> buttons_;
    bool closed_ = false;
};

}  // namespace vireloom
