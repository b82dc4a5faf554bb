/*
 * Builds and runs the desktop share sheet: viewDidLoad makes three buttons that call perform or
 * cancel, perform copies to the pasteboard or finds a save path, saveTo writes the text or PNG,
 * and close ends every path. The closed_ flag, set only in close, makes later presses, late dialog
 * answers and a second close do nothing, so the completion runs at most once. The save path comes
 * either from the test hook kept at file scope or from a save dialog that does not block, whose
 * fileSelected signal calls saveTo later.
 */
#include "ShareSheet.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "Desktop/Pasteboard.h"

namespace vireloom {

namespace {
// Empty until a test sets it; while empty, perform falls back to the file dialog. One hook serves
// every sheet in the process.
ShareSheet::SaveLocationProvider gSaveLocationProvider;
}  // namespace

ShareSheet::ShareSheet(QString text, QImage image) : text_(std::move(text)), image_(std::move(image)) {
    setModalPresentationStyle(ModalPresentationStyle::bottomSheet);
}

std::shared_ptr<ShareSheet> ShareSheet::withText(const QString& text) { return std::make_shared<ShareSheet>(text, QImage()); }

std::shared_ptr<ShareSheet> ShareSheet::withImage(const QImage& image) {
    return std::make_shared<ShareSheet>(QString(), image);
}

void ShareSheet::setSaveLocationProviderForTesting(SaveLocationProvider provider) {
    gSaveLocationProvider = std::move(provider);
}

BottomSheetOptions ShareSheet::bottomSheetOptions() const {
    BottomSheetOptions o;
    // Room for the three button rows: 3 * 56 + 40 = 208.
    o.height = 3 * 56 + 40;
    o.cornerRadius = 14;
    return o;
}

void ShareSheet::viewDidLoad() {
    QWidget* root = view();
    root->setObjectName("shareSheet");
    root->setAttribute(Qt::WA_StyledBackground);
    root->setStyleSheet(
        "QWidget#shareSheet { background: #f2f2f7; }"
        "QPushButton { background: white; border: none; border-radius: 12px; font-size: 17px; color: #007aff;"
        " min-height: 48px; }"
        "QPushButton#shareCancel { font-weight: bold; }");
    auto* column = new QVBoxLayout(root);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(8);
    // Every button inherits root's style sheet; the object name lets the style sheet single out
    // Cancel, and buttons_ keeps them in the order added: copy, save, cancel.
    auto add = [&](const QString& title, std::function<void()> action, const char* name = "") {
        auto* b = new QPushButton(title, root);
        b->setObjectName(name);
        b->setCursor(Qt::PointingHandCursor);
        connect(b, &QPushButton::clicked, this, std::move(action));
        column->addWidget(b);
        buttons_.push_back(b);
    };
    add(sharesImage() ? "Copy Picture" : "Copy", [this] { perform(Activity::copy); });
    add(QString::fromUtf8("Save to File\u2026"), [this] { perform(Activity::saveToFile); });
    add("Cancel", [this] { cancel(); }, "shareCancel");
    column->addStretch(1);
}

void ShareSheet::perform(Activity activity) {
    // Ignored once closed, for example a press that comes after the sheet has begun dismissing.
    if (closed_) return;
    if (activity == Activity::copy) {
        if (sharesImage())
            Pasteboard::general().setImage(image_);
        else
            Pasteboard::general().setString(text_);
        close(activity, true);
        return;
    }
    // Suggested path: Documents, or the home folder where no Documents location is given, plus a
    // name by kind, e.g. a picture gives <Documents>/Shared picture.png.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString suggested = QDir(documents.isEmpty() ? QDir::homePath() : documents)
                                  .filePath(sharesImage() ? "Shared picture.png" : "Shared text.txt");
    // The hook answers at once; an empty answer reaches saveTo and leaves the sheet open.
    if (gSaveLocationProvider) {
        saveTo(gSaveLocationProvider(suggested));
        return;
    }
    // The desktop's own dialog, in the desktop's own look: it belongs to the window, not to the sheet,
    // whose style sheet would dress its buttons as the sheet's. It opens without holding the event loop.
    auto* dialog = new QFileDialog(view()->window(), "Save", suggested,
                                   sharesImage() ? "PNG picture (*.png)" : "Text (*.txt)");
    dialog->setObjectName("shareSaveDialog");
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Nothing else keeps the dialog pointer, so it deletes itself when closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The sheet is the connection's context, so the link is dropped if the sheet is destroyed
    // before the user picks.
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& path) { saveTo(path); });
    dialog->open();
}

void ShareSheet::saveTo(const QString& path) {
    if (closed_ || path.isEmpty()) return;  // the dialog was cancelled: the sheet stays
    bool completed = false;
    if (sharesImage()) {
        completed = image_.save(path, "PNG");
    } else {
        QFile file(path);
        // Truncate so a shorter text leaves none of an older file's bytes; a failed open or write
        // gives completed = false, and the sheet still closes.
        completed = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(text_.toUtf8()) >= 0;
    }
    close(Activity::saveToFile, completed);
}

void ShareSheet::cancel() { close(std::nullopt, false); }

void ShareSheet::close(std::optional<Activity> activity, bool completed) {
    if (closed_) return;
    closed_ = true;
    // The completion is copied and closed_ is set before dismiss, so a re-entrant close while
    // dismissing returns at once and the completion taken is the one set when closing began.
    auto done = completion;
    dismiss(true);
    if (done) done(activity, completed);
}

}  // namespace vireloom
