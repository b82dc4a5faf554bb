/*
 * A modal error card with a title, an apology whose "See Details" words open a details area, and
 * two buttons. In error mode the details show the code and message. showNotice switches to notice
 * mode: one lead text with no code, and the message can be shown in a selectable text edit. The
 * details area's height is the animated detailsHeight_ value; each change sets errorFrame_'s fixed
 * height and refits the card through CardBody. readyDetails fills the details ahead of time in two
 * main-scheduler steps, unless they are opened first. Dismissing clears lastApiError and the model
 * and collapses the details.
 */
#include "ErrorNotificationPopup.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTextEdit>
#include <algorithm>
#include <cmath>

#include "Components/Others/MainButton.h"
#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Components/Popup/AttributedLabel.h"
#include "Components/Popup/CardBody.h"
#include "Components/Popup/PathKeepingTextEdit.h"
#include "Components/Popup/PopupLayout.h"
#include "Components/Popup/WordKeepingLabel.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/TapGesture.h"
#include "Framework/TapStream.h"
#include "Network/ChatTransport.h"
#include "Rx/SharedSchedulers.h"

namespace vireloom {

namespace {

// The apology's length is where the tappable range starts: 21 characters, the "\n", then 18
// (ending in a space) give 40.
const QString kApology = "Something went wrong.\nPlease try again! ";
const QString kSeeDetails = "See Details";
constexpr int kInset = 24;  // not scaled

// A row that keeps `widget` `inset` from both sides of the card.
QBoxLayout* insetRow(QWidget* widget, int left, int right) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(left, 0, right, 0);
    row->addWidget(widget);
    return row;
}
}  // namespace

ErrorNotificationPopup::ErrorNotificationPopup(QWidget* parent)
    : QWidget(parent),
      frameView_(new RoundedView(this)),
      opacityButton_(new SymbolButton(this)),
      titleLabel_(new QLabel(frameView_)),
      subtitleLabel_(new AttributedLabel(frameView_)),
      errorFrame_(new QWidget(frameView_)),
      errorCodeLabel_(new QLabel(errorFrame_)),
      errorDetailLabel_(new WordKeepingLabel(errorFrame_)),
      selectableDetail_(new PathKeepingTextEdit(errorFrame_)),
      contactUsButton_(nullptr),
      okButton_(nullptr),
      buttonRow_(new QWidget(frameView_)) {
    // buttonRow_ comes after these two in the initialiser list, so the buttons are made here with
    // it as their parent.
    contactUsButton_ = new MainButton(buttonRow_);
    okButton_ = new MainButton(buttonRow_);
    // setupErrorPopupViews sets the runs and the tappable range before the buttons and gesture
    // callbacks can use them.
    setupErrorPopupViews();
    layoutErrorPopupViews();
    bindErrorPopupButtons();
}

void ErrorNotificationPopup::setupErrorPopupViews() {
    titleLabel_->setTextFormat(Qt::PlainText);
    titleLabel_->setFont(appFont(20, FontStyle::Bold));
    setTextAndColor(titleLabel_, "Error", colorNearBlack());

    setApology();
    // A tap on "See Details": its press and release both on those words.
    TapGesture* tap = TapGesture::on(subtitleLabel_);
    tap->setPartAt([this](QPoint at) -> std::optional<int> { return onDetailsLink(at); });
    tap->onTap([this](QWidget*, QPoint at) {
        // The details open only when the tap lands on the "See Details" characters.
        if (onDetailsLink(at)) showErrorDetails();
    });

    // The code and the description come from the server: plain text only. The description may name
    // a file or an address, which stays whole on its line.
    errorCodeLabel_->setTextFormat(Qt::PlainText);
    errorCodeLabel_->setFont(appFont(18, FontStyle::Bold));
    setTextAndColor(errorCodeLabel_, "Error code:", colorNearBlack());
    errorDetailLabel_->setTextFormat(Qt::PlainText);
    errorDetailLabel_->setFont(appFont(18, FontStyle::Regular));
    setTextColor(errorDetailLabel_, colorNearBlack());
    errorDetailLabel_->setWordWrap(true);
    errorDetailLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    // The same text as the label, selectable: plain, on the card's colour, without a frame or margin.
    selectableDetail_->setReadOnly(true);
    selectableDetail_->setAcceptRichText(false);
    selectableDetail_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    selectableDetail_->setFrameShape(QFrame::NoFrame);
    selectableDetail_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // layoutDetails caps the edit's height, and a taller text scrolls inside it.
    selectableDetail_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Long unbroken text, such as a path, breaks anywhere rather than running past the edge.
    selectableDetail_->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    selectableDetail_->document()->setDocumentMargin(0);
    selectableDetail_->setFont(errorDetailLabel_->font());
    QPalette colors = selectableDetail_->palette();
    // A transparent base lets the card's colour show behind the text.
    colors.setColor(QPalette::Base, Qt::transparent);
    colors.setColor(QPalette::Text, colorNearBlack());
    selectableDetail_->setPalette(colors);
    selectableDetail_->viewport()->setAutoFillBackground(false);
    // Shown only for a notice that keeps a file (fillDetails).
    selectableDetail_->hide();

    contactUsButton_->setCenterText("Send Email", colorNearBlack(), colorBone(), 18);
    contactUsButton_->setBorder(1, Qt::black);
    okButton_->setCenterText("OK", colorNearBlack(), colorBone(), 18);
    okButton_->setBorder(1, Qt::black);
}

void ErrorNotificationPopup::layoutErrorPopupViews() {
    placeDimmedCard(this, opacityButton_, frameView_, 34);

    // The words above the buttons scroll in a window too short for the whole card.
    auto* words = new QWidget;
    auto* wordsColumn = new QVBoxLayout(words);
    wordsColumn->setContentsMargins(0, 0, 0, 0);
    wordsColumn->setSpacing(0);
    wordsColumn->addLayout(insetRow(titleLabel_, kInset, kInset));
    wordsColumn->addSpacing(scaledPx(20));
    wordsColumn->addLayout(insetRow(subtitleLabel_, kInset, kInset));
    // The details area spans the card; its labels keep the 24-point insets (layoutDetails).
    errorFrame_->setFixedHeight(0);
    wordsColumn->addWidget(errorFrame_);
    // The body holds the words column and scrolls it when the window cannot fit the whole card.
    body_ = new CardBody(words, frameView_);

    auto* column = new QVBoxLayout(frameView_);
    column->setContentsMargins(0, 20, 0, scaledPx(20));
    column->setSpacing(0);
    column->addWidget(body_);
    column->addSpacing(scaledPx(20));
    buttonRow_->setFixedHeight(60);
    column->addWidget(buttonRow_);
    // The card's height constraint starts at 0; fitCard's refit sets it to the whole column, or to
    // the room the popup leaves, and again on each popup resize.
    body_->fitCard(this, Anchors(frameView_).height(0));

    Anchors(contactUsButton_).left(leftOf(buttonRow_), scaled(20));
    Anchors(okButton_).right(rightOf(buttonRow_), -scaled(20));
    for (MainButton* b : {contactUsButton_, okButton_}) placeRowButton(b, buttonRow_);

    // Every resize of the details area places its labels again (eventFilter).
    errorFrame_->installEventFilter(this);
    detailsHeight_.onChange([this](double h) {
        // Each animation step sets the frame to the rounded height (120.4 gives 120) and refits
        // the card around it.
        errorFrame_->setFixedHeight(static_cast<int>(std::lround(h)));
        relayout();
    });
}

void ErrorNotificationPopup::bindErrorPopupButtons() {
    QPointer<ErrorNotificationPopup> self(this);
    // One dismiss handler is shared by the dim background and OK.
    auto dismiss = [self](const Unit&) {
        if (self) self->dismissFromControls();
    };
    throttledTaps(tapStream(opacityButton_)).subscribe(dismiss).disposed(disposeBag_);
    throttledTaps(tapStream(okButton_)).subscribe(dismiss).disposed(disposeBag_);
    throttledTaps(tapStream(contactUsButton_))
        .subscribe([self](const Unit&) {
            if (!self || !lastApiError) return;
            // Copied because lastApiError is reset below, after the action has used its message
            // and code.
            const ErrorModel error = *lastApiError;
            if (self->contactUsAction)
                self->contactUsAction(QString::fromStdString(error.message), QString::fromStdString(error.statusCode));
            lastApiError.reset();
            // contactUsAction may destroy the popup, so self is checked again before members are
            // touched.
            if (!self) return;
            self->errorModel_.reset();
            self->collapseDetails();
        })
        .disposed(disposeBag_);
}

void ErrorNotificationPopup::dismissFromControls() {
    // hidePopupAction may destroy the popup, hence the check after it.
    QPointer<ErrorNotificationPopup> self(this);
    if (hidePopupAction) hidePopupAction();
    lastApiError.reset();
    if (!self) return;
    errorModel_.reset();
    collapseDetails();
}

void ErrorNotificationPopup::collapseDetails() {
    // A zero limit marks the details closed; the readying steps stop while it is above 0.
    detailsLimit_ = 0;
    detailsHeight_.setValue(0);
}

void ErrorNotificationPopup::setErrorModel(std::optional<ErrorModel> model) {
    errorModel_ = std::move(model);
    readyDetails();
}

void ErrorNotificationPopup::readyDetails() {
    // A pending readying step is cancelled before another is scheduled.
    readying_.dispose();
    // Nothing is prepared without a model or in notice mode.
    if (!errorModel_ || showsNotice_) return;
    QPointer<ErrorNotificationPopup> self(this);
    // Two steps on the main scheduler. The first fills and places the labels; the second gives
    // errorDetailLabel_'s readyLines the room from the label's top down to detailsMaxHeight.
    // Either step stops if the popup is gone or the details were opened meanwhile.
    readying_ = sharedSchedulers().main->schedule([self] {
        if (!self || !self->errorModel_ || self->detailsLimit_ > 0) return;
        self->fillDetails();
        self->readying_ = sharedSchedulers().main->schedule([self] {
            if (!self || self->detailsLimit_ > 0) return;
            self->errorDetailLabel_->readyLines(scaledPx(detailsMaxHeight) - self->errorDetailLabel_->y());
        });
    });
}

void ErrorNotificationPopup::showErrorDetails() {
    if (!errorModel_) return;
    // Filling here at once replaces any readying still pending.
    readying_.dispose();
    fillDetails();
    detailsLimit_ = scaled(detailsMaxHeight);
    // The height grows to the shown text's natural height, capped at the limit.
    detailsHeight_.animateTo(std::min(naturalDetailsHeight(), detailsLimit_), 0.3);
}

void ErrorNotificationPopup::fillDetails() {
    // In notice mode the code label is hidden and its text is left unchanged.
    if (!showsNotice_) errorCodeLabel_->setText("Error code: " + QString::fromStdString(errorModel_->statusCode));
    const QString message = QString::fromStdString(errorModel_->message);
    errorDetailLabel_->setText(message);
    // The selectable edit replaces the label only for a notice that keeps a file; exactly one of
    // the two is visible.
    const bool selectable = showsNotice_ && !keptFile_.isEmpty();
    if (selectable) selectableDetail_->setText(message, keptFile_);
    errorDetailLabel_->setVisible(!selectable);
    selectableDetail_->setVisible(selectable);
    layoutDetails();
}

void ErrorNotificationPopup::showNotice(const QString& lead, const QString& keptFile) {
    showsNotice_ = true;
    keptFile_ = keptFile;
    // A single plain run with no tappable range, so taps on it open nothing and the pointing
    // cursor is removed.
    subtitleLabel_->setRuns({{lead, appFont(18, FontStyle::Regular), colorNearBlack(), false}});
    tappableRange_.reset();
    subtitleLabel_->unsetCursor();
    errorCodeLabel_->hide();
    // A notice opens its details straight away.
    showErrorDetails();
}

void ErrorNotificationPopup::showAsError() {
    // Does nothing unless a notice is showing.
    if (!showsNotice_) return;
    showsNotice_ = false;
    keptFile_.clear();
    setApology();
    errorCodeLabel_->show();
    errorDetailLabel_->show();
    selectableDetail_->hide();
    collapseDetails();
}

void ErrorNotificationPopup::setApology() {
    subtitleLabel_->setRuns({{kApology, appFont(18, FontStyle::Regular), colorNearBlack(), false},
                             {kSeeDetails, appFont(18, FontStyle::Bold), colorNearBlack(), true}});
    // "See Details" is 11 characters, so the tappable indices are 40 through 50.
    tappableRange_ = Range{static_cast<int>(kApology.size()), static_cast<int>(kSeeDetails.size())};
    subtitleLabel_->setCursor(Qt::PointingHandCursor);
}

bool ErrorNotificationPopup::onDetailsLink(QPointF point) const {
    if (!tappableRange_) return false;
    const int index = subtitleLabel_->characterIndexAt(point);
    // characterIndexAt gives -1 without text, which falls below the range.
    return index >= tappableRange_->location && index < tappableRange_->location + tappableRange_->length;
}

QLabel* ErrorNotificationPopup::errorDetailLabel() const { return errorDetailLabel_; }

QTextEdit* ErrorNotificationPopup::selectableDetail() const { return selectableDetail_; }

QWidget* ErrorNotificationPopup::shownDetail() const {
    // isVisibleTo the frame reflects the explicit show and hide calls, even while the frame is
    // collapsed or the popup is hidden.
    return selectableDetail_->isVisibleTo(errorFrame_) ? static_cast<QWidget*>(selectableDetail_) : errorDetailLabel_;
}

// bottom() + 1 is the shown detail's exclusive bottom in the frame, covering the code label above
// it too.
double ErrorNotificationPopup::naturalDetailsHeight() const { return shownDetail()->geometry().bottom() + 1; }

void ErrorNotificationPopup::layoutDetails() {
    // Both labels keep kInset from each side; a frame narrower than the two insets gives width 0.
    const int width = std::max(0, errorFrame_->width() - 2 * kInset);
    errorCodeLabel_->setGeometry(kInset, 10, width, errorCodeLabel_->sizeHint().height());
    // A notice has no code: its description takes the code's place.
    const int detailTop = showsNotice_ ? 10 : errorCodeLabel_->geometry().bottom() + 1 + scaledPx(5);
    errorDetailLabel_->setGeometry(kInset, detailTop, width, errorDetailLabel_->heightForWidth(width));
    if (selectableDetail_->isVisibleTo(errorFrame_)) {
        // As tall as its text at this width, up to the details area's limit; a taller text scrolls.
        QTextDocument* document = selectableDetail_->document();
        document->setTextWidth(width);
        const int height = static_cast<int>(std::ceil(document->size().height()));
        // The height is capped so the edit ends at detailsMaxHeight within the frame.
        selectableDetail_->setGeometry(kInset, detailTop, width, std::min(height, scaledPx(detailsMaxHeight) - detailTop));
    }
}

void ErrorNotificationPopup::relayout() {
    // The body is refitted first so the card's height constraint is current before the card is
    // laid out again.
    body_->refit();
    relayoutCard(this, frameView_);
}

bool ErrorNotificationPopup::eventFilter(QObject* watched, QEvent* event) {
    if (watched == errorFrame_ && event->type() == QEvent::Resize) {
        layoutDetails();
        // A new width can change how tall the open details are.
        if (detailsLimit_ > 0 && !detailsHeight_.isAnimating()) {
            const double h = std::min(naturalDetailsHeight(), detailsLimit_);
            // Set only when the rounded height differs, so an unchanged height does not trigger
            // another refit.
            if (std::lround(h) != errorFrame_->height()) detailsHeight_.setValue(h);
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vireloom
