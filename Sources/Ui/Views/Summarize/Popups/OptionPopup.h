#pragma once
#include <QPointer>
#include <QRectF>
#include <QSizeF>
#include <optional>
#include <string>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Framework/LayoutConstraint.h"
#include "Framework/ViewController.h"
#include "Models/OptionsSumModel.h"
#include "Rx/Disposable.h"

class QAbstractButton;

namespace vireloom {

class CollectionView;
class RoundedView;
class SelectButton;

// What sets one picker apart from the others.
struct OptionPopupStyle {
    double dimAlpha = 0.4;
    QSizeF cardSize;
    double cornerRadius = 34;
    QSizeF rowSize;
    // How far the card's trailing edge lies left of the select button's right edge.
    double trailingOffset = 0;
    enum class Anchor {
        below,  // the card's top lies 55 below the button's top; it grows from its top-trailing corner
        above,  // the card's bottom lies 10 scaled below the button's top; it grows from its bottom-trailing corner
    };
    Anchor anchor = Anchor::below;
};

// The shared design of the summary option pickers: a dimmed full-window layer with a rounded card
// next to the tapped select button, listing the options of a remote list with a check mark on the
// current one. A row tap stores the choice, shows it on the opener's button and closes the picker.
// Presented custom (transparent over the window) with a cross-dissolve, without animation.
class OptionPopup : public ViewController, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    ~OptionPopup() override;

    // The tapped select button's frame in window coordinates; set before presenting.
    QRectF sourceRect() const { return sourceRect_; }
    void setSourceRect(const QRectF& rect) { sourceRect_ = rect; }

    QAbstractButton* opaticyButton() const { return opaticyButton_; }
    QWidget* containerView() const { return containerView_; }
    RoundedView* frameView() const { return frameView_; }
    const OptionPopupStyle& style() const { return style_; }

    // Grows the card out of its corner (0.3 s).
    void openCard();
    // Shrinks the card into its corner (0.25 s), then dismisses the picker without animation.
    void closePicker();

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

    static constexpr double openSeconds = 0.3;
    static constexpr double closeSeconds = 0.25;

protected:
    explicit OptionPopup(OptionPopupStyle style);

    struct Option {
        std::string id;
        QString text;
    };
    // The options as the remote configuration holds them now.
    virtual std::vector<Option> options() const = 0;
    // The stored id of the current choice.
    virtual const std::string& currentId() const = 0;
    // Puts `id` into the field of the stored choice that this picker changes.
    virtual void writeChoice(OptionsSumModel& choice, const std::string& id) const = 0;
    // The opener's button that shows the choice, while the opener is there.
    virtual SelectButton* openerButton() const = 0;

    // Row `index` of the current list: stores it, shows it on the opener's button and closes.
    // A row that is no longer in the list (the list shrank while open) stores nothing.
    void storeSelected(int index);
    CollectionView* collectionView() const { return collectionView_; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    // The card's size in this window.
    QSizeF cardSize() const;
    // Scrolls the list so that the chosen row shows in the opened card.
    void showChosenRow();
    void bindDimming();

    OptionPopupStyle style_;
    QRectF sourceRect_;
    QAbstractButton* opaticyButton_ = nullptr;
    QWidget* containerView_ = nullptr;
    RoundedView* frameView_ = nullptr;
    CollectionView* collectionView_ = nullptr;
    ConstraintPtr leadingInset_;
    ConstraintPtr verticalInset_;  // the card's free vertical edge
    DisposeBag disposeBag_;
};

}  // namespace vireloom
