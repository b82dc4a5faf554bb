#include "OptionPopup.h"

#include <QEvent>
#include <QLabel>
#include <QPainterPath>
#include <QRegion>
#include <algorithm>
#include <QPushButton>

#include "Components/Others/ImageView.h"
#include "Components/Others/RoundedView.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/EscapeKey.h"
#include "Framework/FlowLayout.h"
#include "Framework/NavigationController.h"
#include "Framework/ScrollIndicator.h"
#include "Framework/TapStream.h"
#include "Platform/ScreenMetrics.h"
#include "Services/UserDefaultService.h"
#include "Views/Summarize/OptionCells/OptionnalCell.h"
#include "Views/Summarize/OptionViews/SelectButton.h"

namespace vireloom {

namespace {
const QString kCellIdentifier = "OptionnalCell";
// The least room the card keeps from the window's top and bottom.
constexpr double kWindowMargin = 8;
}  // namespace

OptionPopup::OptionPopup(OptionPopupStyle style) : style_(style) {}

OptionPopup::~OptionPopup() = default;

void OptionPopup::viewDidLoad() {
    ViewController::viewDidLoad();
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(true);
    buildViews();
    bindDimming();
}

void OptionPopup::viewDidAppear(bool animated) {
    ViewController::viewDidAppear(animated);
    openCard();
}

void OptionPopup::buildViews() {
    QWidget* root = view();
    auto layout = std::make_shared<FlowLayout>();
    layout->setMinimumLineSpacing(0);
    layout->setMinimumInteritemSpacing(0);
    layout->setScrollDirection(ScrollDirection::vertical);
    layout->setItemSize(style_.rowSize);

    auto* dim = new QPushButton(root);
    dim->setFlat(true);
    dim->setFocusPolicy(Qt::NoFocus);
    dim->setStyleSheet(QString("QPushButton { border: none; background-color: %1; }")
                           .arg(withAlpha(colorNearBlack(), style_.dimAlpha).name(QColor::HexArgb)));
    // Escape closes the picker as a tap beside the card does.
    EscapeKey::markCloseButton(dim);
    opaticyButton_ = dim;
    containerView_ = new QWidget(root);
    frameView_ = new RoundedView(containerView_);
    collectionView_ = new CollectionView(layout, frameView_);

    const ScreenSize screen = ScreenMetrics::size();
    collectionView_->setGeometry(0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height));
    collectionView_->registerCell<OptionnalCell>(kCellIdentifier);
    collectionView_->setScrollEnabled(true);
    collectionView_->setContentInset(QMarginsF(0, 10, 0, 10));
    // The bar that tells of rows past the card's foot keeps clear of its round corners.
    collectionView_->scrollIndicator()->setEndInset(static_cast<int>(style_.cornerRadius));
    collectionView_->setDelegate(this);
    collectionView_->setDataSource(this);

    frameView_->setBackgroundColor(colorCream());
    setCornerRadius(frameView_, style_.cornerRadius);

    // The card opens beside its button and lies wholly in the window: moved in from an edge it would
    // pass, and no taller than the window leaves room for (its rows scroll).
    const QSizeF card = cardSize();
    const double wanted = style_.anchor == OptionPopupStyle::Anchor::below ? sourceRect_.top() + 55
                                                                            : sourceRect_.top() + scaled(10) - card.height();
    const double top = std::clamp(wanted, kWindowMargin, std::max(kWindowMargin, screen.height - kWindowMargin - card.height()));
    Anchors(opaticyButton_).edges(root);
    Anchors(containerView_).size(card.width(), card.height());
    Anchors(containerView_).right(rightOf(root), -(screen.width - sourceRect_.right() + style_.trailingOffset));
    Anchors(containerView_).top(topOf(root), top);
    Anchors(frameView_).right(rightOf(containerView_));
    // The card starts with no size, in its corner.
    leadingInset_ = Anchors(frameView_).left(leftOf(containerView_), card.width());
    if (style_.anchor == OptionPopupStyle::Anchor::below) {
        Anchors(frameView_).top(topOf(containerView_));
        verticalInset_ = Anchors(frameView_).bottom(bottomOf(containerView_), -card.height());
    } else {
        Anchors(frameView_).bottom(bottomOf(containerView_));
        verticalInset_ = Anchors(frameView_).top(topOf(containerView_), card.height());
    }
    Anchors(collectionView_).edges(frameView_);
    // Rows that scroll past the card's rounded corners are cut along them.
    collectionView_->installEventFilter(this);
}

bool OptionPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == collectionView_ && event->type() == QEvent::Resize) {
        QPainterPath path;
        const double radius = std::min({style_.cornerRadius, collectionView_->width() / 2.0, collectionView_->height() / 2.0});
        path.addRoundedRect(QRectF(collectionView_->rect()), radius, radius);
        collectionView_->setMask(QRegion(path.toFillPolygon().toPolygon()));
    }
    return ViewController::eventFilter(watched, event);
}

void OptionPopup::bindDimming() {
    QPointer<OptionPopup> self(this);
    throttledTaps(tapStream(opaticyButton_))
        .subscribe([self](const Unit&) {
            if (self) self->closePicker();
        })
        .disposed(disposeBag_);
}

void OptionPopup::openCard() {
    if (!leadingInset_) return;  // nothing built yet
    layoutIfNeeded(view());
    layoutIfNeeded(containerView_);
    showChosenRow();
    leadingInset_->animateConstant(0, openSeconds);
    verticalInset_->animateConstant(0, openSeconds);
}

void OptionPopup::showChosenRow() {
    const auto list = options();
    const auto chosen = std::find_if(list.begin(), list.end(), [&](const Option& o) { return o.id == currentId(); });
    if (chosen == list.end()) return;
    // Rows lie one under another whatever the card's width: the chosen one is put in the middle of the
    // card it opens into, as far as the list's ends allow, and stays there while the card grows.
    const QRectF row = collectionView_->frameForItem(static_cast<int>(chosen - list.begin()));
    const QMarginsF inset = collectionView_->contentInset();
    const double shown = cardSize().height();
    const double most = std::max(-inset.top(), collectionView_->contentSize().height() + inset.bottom() - shown);
    collectionView_->setContentOffset(QPointF(0, std::clamp(row.center().y() - shown / 2, -inset.top(), most)), false);
}

void OptionPopup::closePicker() {
    if (!leadingInset_) return;  // nothing built yet
    QPointer<OptionPopup> self(this);
    const QSizeF card = cardSize();
    const double vertical = style_.anchor == OptionPopupStyle::Anchor::below ? -card.height() : card.height();
    leadingInset_->animateConstant(card.width(), closeSeconds);
    // An interrupted close (a second close) leaves the dismissal to the one that finishes.
    verticalInset_->animateConstant(vertical, closeSeconds, AnimationCurve::easeInOut, [self](bool finished) {
        if (finished && self) self->dismiss(false);
    });
}

QSizeF OptionPopup::cardSize() const {
    const double room = ScreenMetrics::size().height - 2 * kWindowMargin;
    return {style_.cardSize.width(), std::min(style_.cardSize.height(), room)};
}

int OptionPopup::numberOfItems(CollectionView&) { return static_cast<int>(options().size()); }

CollectionViewCell* OptionPopup::cellForItem(CollectionView& view, int index) {
    CollectionViewCell* cell = view.dequeueReusableCell(kCellIdentifier, index);
    auto* row = dynamic_cast<OptionnalCell*>(cell);
    if (!row) return cell;
    const auto list = options();
    const int count = static_cast<int>(list.size());
    // The list may have shrunk since the rows were counted: a missing option draws an empty row.
    const bool present = index >= 0 && index < count;
    row->titleLabel()->setText(present ? list[index].text : QString());
    row->lineView()->setVisible(present && index != count - 1);
    row->iconSelectImageView()->setVisible(present && list[index].id == currentId());
    return cell;
}

void OptionPopup::didSelectItem(CollectionView&, int index) { storeSelected(index); }

void OptionPopup::storeSelected(int index) {
    const auto list = options();
    if (index < 0 || index >= static_cast<int>(list.size())) return;
    const Option option = list[index];
    auto& store = UserDefaultService::shared();
    OptionsSumModel choice = store.optionsSum();
    writeChoice(choice, option.id);
    store.setOptionsSum(choice);
    if (SelectButton* button = openerButton()) button->textLabel()->setText(option.text);
    closePicker();
}

}  // namespace vireloom
