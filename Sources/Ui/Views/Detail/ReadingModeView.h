#pragma once
#include <QStringList>
#include <QWidget>
#include <functional>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"

class QLabel;

namespace vireloom {

class CollectionView;

// The display settings' swatch block: "dark", "light" and "old" in a row; taps are reported.
class ReadingModeView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit ReadingModeView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    CollectionView* colorModeCollectionView() const { return colorModeCollectionView_; }
    const QStringList colorMode{"dark", "light", "old"};

    // Every swatch tap, the selected one included.
    std::function<void(const QString&)> onClickItem;

    // Selects the swatch of `mode`; a name not in the row changes nothing.
    void selectColorMode(const QString& mode);
    void applyModeTitleColor(const QString& mode);

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

private:
    QLabel* titleLabel_;
    CollectionView* colorModeCollectionView_;
};

}  // namespace vireloom
