#include "OptionSectionView.h"

#include <QLabel>
#include <QPointer>

#include "Components/Others/RoundedView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/TapStream.h"
#include "Views/Summarize/OptionViews/SelectButton.h"

namespace vireloom {

namespace {
constexpr double kHeadingHeight = 91 - 12 - 54;
}  // namespace

OptionSectionView::OptionSectionView(const QString& heading, QWidget* parent)
    : QWidget(parent),
      blockView_(new RoundedView(this)),
      titleLabel_(new QLabel(this)),
      selectButton_(new SelectButton(this)) {
    // Shown until the sheet finds the stored choice in the remote list.
    selectButton_->textLabel()->setText("Quick");
    titleLabel_->setTextFormat(Qt::PlainText);
    setTextAndColor(titleLabel_, heading, colorNearBlack());
    titleLabel_->setFont(appFont(18, FontStyle::Bold));
    blockView_->setBackgroundColor(colorCream());

    Anchors(blockView_).top(topOf(this));
    Anchors(blockView_).horizontalEdges(this);
    Anchors(blockView_).height(91);
    Anchors(titleLabel_).left(leftOf(this), scaled(16));
    Anchors(titleLabel_).top(topOf(this));
    // The stand-in face's line box is taller than the design's; this keeps heading, gap and button
    // inside the 91-point section.
    Anchors(titleLabel_).height(kHeadingHeight);
    Anchors(selectButton_).horizontalEdges(this, scaled(16));
    Anchors(selectButton_).height(54);
    Anchors(selectButton_).top(bottomOf(titleLabel_), 12);

    QPointer<OptionSectionView> self(this);
    throttledTaps(tapStream(selectButton_))
        .subscribe([self](const Unit&) {
            if (self && self->tapButtonAction) self->tapButtonAction();
        })
        .disposed(disposeBag_);
}

QSize OptionSectionView::sizeHint() const { return {393, 91}; }

}  // namespace vireloom
