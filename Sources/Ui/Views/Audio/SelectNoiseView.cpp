/*
 * A rounded card listing the user's chosen noises as a grid of icons, fed by
 * whiteNoiseArrayPublisher on the main scheduler. An empty list shows a placeholder instead of the
 * grid. The grid's CollectionView takes its items from this widget as data source, reading
 * noiseSelectedArr_. Items are squares sized from the screen width so that five fit per row.
 * preferredHeight reserves two rows, and resizeEvent uses the same rect. The More button only
 * forwards to openListNoise.
 */
#include "SelectNoiseView.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPushButton>

#include "Components/Others/ImageView.h"
#include "Extensions/AppFonts.h"
#include "Extensions/AppImage.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Framework/TapStream.h"
#include "Platform/ScreenMetrics.h"
#include "Rx/SharedSchedulers.h"
#include "Services/ModelManagerImpl.h"
#include "Views/Audio/NoiseSelectedCell.h"

namespace vireloom {

SelectNoiseView::SelectNoiseView(QWidget* parent)
    : QWidget(parent),
      titleLabel_(new QLabel("White noise", this)),
      moreButton_(new QPushButton(this)),
      emptyView_(new QWidget(this)),
      emptyImageView_(new ImageView(emptyView_)),
      emptyTitleLabel_(new QLabel("No sound selected", emptyView_)),
      emptySubtitleLabel_(new QLabel("Choose a white noise to continue", emptyView_)) {
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextColor(titleLabel_, colorNearBlack());
    QFont more = appFont(18, FontStyle::Regular);
    more.setUnderline(true);
    moreButton_->setFont(more);
    moreButton_->setText("More");
    moreButton_->setFlat(true);
    moreButton_->setStyleSheet("QPushButton { color: #525252; border: none; background: transparent; }");
    emptyImageView_->setImageNamed("ic_noise_white");
    emptyImageView_->setContentMode(ImageView::ContentMode::aspectFit);
    emptyImageView_->setTintColor(withAlpha(colorNearBlack(), 0.4));
    for (QLabel* label : {emptyTitleLabel_, emptySubtitleLabel_}) setTextColor(label, colorDimGray());
    emptyTitleLabel_->setFont(appFont(15, FontStyle::Bold));
    emptySubtitleLabel_->setFont(appFont(15, FontStyle::Regular));

    // Fixed square items with 8 between rows and items. This spacing is what itemSide subtracts
    // for.
    auto layout = std::make_shared<FlowLayout>();
    layout->setItemSize(QSizeF(itemSide(), itemSide()));
    layout->setMinimumLineSpacing(8);
    layout->setMinimumInteritemSpacing(8);
    noiseCollectionView_ = new CollectionView(layout, this);
    noiseCollectionView_->registerCell<NoiseSelectedCell>("NoiseSelectedCell");
    // numberOfItems and cellForItem below serve the grid from noiseSelectedArr_.
    noiseCollectionView_->setDataSource(this);

    QPointer<SelectNoiseView> self(this);
    ModelManagerImpl::shared()
        .whiteNoiseArrayPublisher.asObservable()
        .observeOn(sharedSchedulers().main)
        .subscribe([self](const std::vector<NoiseModel>& list) {
            if (!self) return;
            self->emptyView_->setVisible(list.empty());
            self->noiseCollectionView_->setVisible(!list.empty());
            // An empty list only swaps visibility: noiseSelectedArr_ keeps its previous contents
            // and the grid is not reloaded.
            if (list.empty()) return;
            self->noiseSelectedArr_ = list;
            self->noiseCollectionView_->reloadData();
        })
        .disposed(disposeBag_);
    throttledTaps(tapStream(moreButton_))
        .subscribe([self](const Unit&) {
            if (self && self->openListNoise) self->openListNoise();
        })
        .disposed(disposeBag_);
}

// Four 8-point gaps between five items take 32. The 56 matches the setup screen's 16 margins on
// this card plus the card's own 12 insets. On a 375-wide screen: (375-88)/5 = 57.4.
double SelectNoiseView::itemSide() { return (ScreenMetrics::size().width - 56 - 32) / 5.0; }

int SelectNoiseView::preferredHeight() const {
    // Top inset 12, title, a 20 gap, two rows plus the 8 line spacing and 1 spare, and a bottom
    // inset of 12. With itemSide 57.4 the grid part is (int)123.8 = 123.
    return 12 + titleLabel_->sizeHint().height() + 20 + static_cast<int>(2 * itemSide() + 9) + 12;
}

void SelectNoiseView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize title = titleLabel_->sizeHint();
    titleLabel_->setGeometry(12, 12, title.width(), title.height());
    const QSize more = moreButton_->sizeHint();
    moreButton_->setGeometry(width() - 12 - more.width(), 12 + title.height() / 2 - more.height() / 2, more.width(),
                             more.height());
    // The same grid rect that preferredHeight reserves, inset 12 from each side.
    const QRect grid(12, 12 + title.height() + 20, width() - 24, static_cast<int>(2 * itemSide() + 9));
    noiseCollectionView_->setGeometry(grid);
    // The placeholder shares the grid's rect. The subscription keeps exactly one of the two
    // visible.
    emptyView_->setGeometry(grid);
    emptyImageView_->setGeometry((grid.width() - 60) / 2, 17, 60, 60);
    // The two labels are stacked from 4 below the icon, each centred, with 4 between them.
    int y = 17 + 60 + 4;
    for (QLabel* label : {emptyTitleLabel_, emptySubtitleLabel_}) {
        const QSize s = label->sizeHint();
        label->setGeometry((grid.width() - s.width()) / 2, y, s.width(), s.height());
        y += s.height() + 4;
    }
}

void SelectNoiseView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A half-pixel inset puts the 1-pixel outline on pixel centres, so the widget's edge does not
    // clip it.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 24, 24);
    painter.fillPath(card, colorBone());
    painter.setPen(QPen(Qt::black, 1));
    painter.drawPath(card);
}

int SelectNoiseView::numberOfItems(CollectionView&) { return static_cast<int>(noiseSelectedArr_.size()); }

CollectionViewCell* SelectNoiseView::cellForItem(CollectionView& view, int index) {
    // The index comes from the range numberOfItems gave, so it stays within noiseSelectedArr_.
    auto* cell = view.dequeueReusableCell<NoiseSelectedCell>("NoiseSelectedCell", index);
    cell->iconImageView()->setImageNamed(QString::fromStdString(noiseSelectedArr_[index].icon));
    return cell;
}

}  // namespace vireloom
