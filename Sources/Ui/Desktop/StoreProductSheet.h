#pragma once
#include <QString>
#include <functional>
#include <optional>

#include "Framework/ViewController.h"
#include "Platform/AppError.h"

class QLabel;

namespace vireloom {

// Stands in for the platform's in-app store sheet. The desktop has no store to load from: an item
// id of decimal digits "loads" (one main-queue turn later) and the sheet names the item; anything
// else fails as the store would. Tests read what was asked.
class StoreProductSheet : public ViewController {
    Q_OBJECT
public:
    using Completion = std::function<void(bool loaded, const std::optional<AppError>& error)>;

    // Loads the item with this store identifier (the text as given) and reports once.
    void loadProduct(const QString& itemIdentifier, Completion completion);
    QString loadedIdentifier() const { return loaded_; }
    int loadCount() const { return loads_; }

protected:
    QWidget* loadView() override;

private:
    QString loaded_;
    int loads_ = 0;
    QLabel* label_ = nullptr;
};

}  // namespace vireloom
