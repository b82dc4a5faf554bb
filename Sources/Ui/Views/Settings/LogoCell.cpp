/*
 * Builds one icon preview. The ring's border stays 2 wide, and only its colour changes with
 * selection. The preview's inset animates between 0 and scaled(5), and each new value re-places it
 * through placeIcon. The ring ignores the mouse, so clicks reach the cell.
 */
#include "LogoCell.h"

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"

namespace vireloom {

LogoCell::LogoCell(QWidget* parent)
    : BaseCollectionViewCell(parent), contentView_(new RoundedView(this)), iconApp_(new ImageView(contentView_)) {
    contentView_->setBackgroundColor(Qt::transparent);
    contentView_->setBorder(scaled(2), Qt::transparent);
    setCornerRadius(contentView_, scaled(15));
    iconApp_->setContentMode(ImageView::ContentMode::aspectFit);
    setCornerRadius(iconApp_, scaled(15));
    contentView_->setAttribute(Qt::WA_TransparentForMouseEvents);
    inset_.onChange([this](double) { placeIcon(); });
    applyLogoSelection(false);
}

void LogoCell::selectionChanged(bool selected) { applyLogoSelection(selected); }

void LogoCell::applyLogoSelection(bool selected) {
    // A transparent ring keeps the preview's size the same whether or not it is selected.
    contentView_->setBorder(scaled(2), selected ? colorNearBlack() : QColor(Qt::transparent));
    setCornerRadius(iconApp_, scaled(selected ? 10 : 15));
    // Each step of the 0.5 s animation calls placeIcon through the onChange set in the
    // constructor.
    inset_.animateTo(selected ? scaled(5) : 0, 0.5);
    contentView_->update();
}

void LogoCell::resizeEvent(QResizeEvent*) {
    contentView_->setGeometry(rect());
    placeIcon();
}

void LogoCell::placeIcon() {
    const int inset = static_cast<int>(std::lround(inset_.value()));
    // The inset is rounded to whole pixels. An inset of 5 makes a 104-wide ring hold a 94-wide
    // preview.
    iconApp_->setGeometry(contentView_->rect().adjusted(inset, inset, -inset, -inset));
}

}  // namespace vireloom
