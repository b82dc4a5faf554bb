/*
 * Simulates loading a store product: loadProduct counts the call, then on a later main-scheduler
 * turn checks that the id is all decimal digits, records it and reports once through the
 * completion. loadView builds a label showing the loaded id and a Done button that dismisses the
 * sheet; the label is updated when the load lands if the view is already built.
 */
#include "StoreProductSheet.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/EscapeKey.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {
// Non-empty and digits 0 to 9 only: "123" passes; "", "12a" and "-1" fail.
bool isStoreIdentifier(const QString& id) {
    if (id.isEmpty()) return false;
    for (QChar c : id)
        if (c < '0' || c > '9') return false;
    return true;
}
}  // namespace

void StoreProductSheet::loadProduct(const QString& itemIdentifier, Completion completion) {
    // Counted at once, before the queued work, so loadCount includes loads whose sheet is gone
    // before they run.
    ++loads_;
    // If the sheet is deleted before the queued work runs, the work returns early and the
    // completion is never called.
    QPointer<StoreProductSheet> self(this);
    sharedSchedulers().main->schedule([self, itemIdentifier, completion] {
        if (!self) return;
        if (!isStoreIdentifier(itemIdentifier)) {
            if (completion) completion(false, AppError{"SKErrorDomain", 5, "The item is unavailable in the store."});
            return;
        }
        self->loaded_ = itemIdentifier;
        if (self->label_) self->label_->setText("Store item " + itemIdentifier);
        if (completion) completion(true, std::nullopt);
    });
}

QWidget* StoreProductSheet::loadView() {
    auto* root = new QWidget;
    fillBackground(root, colorOffWhite());
    auto* layout = new QVBoxLayout(root);
    // Shows the id loaded so far, which is empty until a load lands.
    label_ = new QLabel("Store item " + loaded_, root);
    label_->setTextFormat(Qt::PlainText);
    label_->setAlignment(Qt::AlignCenter);
    auto* done = new QPushButton("Done", root);
    EscapeKey::markCloseButton(done);
    layout->addStretch();
    layout->addWidget(label_);
    layout->addWidget(done, 0, Qt::AlignHCenter);
    layout->addStretch();
    QPointer<StoreProductSheet> self(this);
    QObject::connect(done, &QPushButton::clicked, root, [self] {
        if (self) self->dismiss(true);
    });
    return root;
}

}  // namespace vireloom
