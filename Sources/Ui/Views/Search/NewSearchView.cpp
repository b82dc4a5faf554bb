/*
 * Builds the search field row: a rounded container holding the text field and a clear button, with
 * a search button to its right. The constructor styles the widgets, lays them out once and then
 * binds the actions. A tap on the search button submits the trimmed text, and a tap on the clear
 * button empties the field. User edits decide whether the clear button shows. Return only drops
 * focus. When editing finishes, the text is logged. layoutSearchViews runs again on every resize.
 */
#include "NewSearchView.h"

#include <QLineEdit>
#include <algorithm>

#include "Components/Others/RoundedView.h"
#include "Components/Others/SymbolButton.h"
#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/LayoutHelpers.h"
#include "Framework/TapStream.h"
#include "Platform/Console.h"

namespace vireloom {

NewSearchView::NewSearchView(QWidget* parent)
    : QWidget(parent),
      searchView_(new RoundedView(this)),
      clearButton_(new SymbolButton(searchView_)),
      searchTextField_(new QLineEdit(searchView_)),
      searchButton_(new SymbolButton(this)) {
    setupStyle();
    layoutSearchViews();
    bindActions();
}

void NewSearchView::setupStyle() {
    searchView_->setBackgroundColor(colorBone());
    searchView_->setBorder(1, Qt::black);
    setCornerRadius(searchView_, 25);

    searchTextField_->setFrame(false);
    searchTextField_->setFont(appFont(15, FontStyle::Regular));
    searchTextField_->setPlaceholderText("Search for...");
    QPalette p = searchTextField_->palette();
    // A transparent base lets the container's bone colour show behind the text.
    p.setColor(QPalette::Base, Qt::transparent);
    p.setColor(QPalette::Text, colorNearBlack());
    p.setColor(QPalette::PlaceholderText, colorDimGray());
    searchTextField_->setPalette(p);
    // Turns off the macOS focus ring around the field.
    searchTextField_->setAttribute(Qt::WA_MacShowFocusRect, false);

    searchButton_->setSymbol(AppImage::named("ic_magnifying_glass"), 40, 40);
    searchButton_->setCursor(Qt::PointingHandCursor);
    clearButton_->setSymbol(AppImage::named("ic_close"), 24, 24);
    nameIconButton(searchButton_, "Search");
    nameIconButton(clearButton_, "Clear");
    clearButton_->setCursor(Qt::PointingHandCursor);
    // The field starts empty, so the clear button starts hidden.
    clearButton_->hide();
}

void NewSearchView::layoutSearchViews() {
    const int w = width();
    const int h = height();
    searchButton_->setGeometry(w - 45, (h - 45) / 2, 45, 45);
    // At a scale of 1 and a width of 360, the container is 305 wide and the clear button sits at x
    // 270. The text field then runs from x 10 for 260 units. With a height of 50 it is 26 high,
    // inset 12 from top and bottom.
    const int containerWidth = std::max(0, w - 45 - static_cast<int>(scaled(10)));
    searchView_->setGeometry(0, 0, containerWidth, h);
    const int clearX = containerWidth - static_cast<int>(scaled(10)) - 25;
    clearButton_->setGeometry(clearX, (h - 25) / 2, 25, 25);
    const int inset = static_cast<int>(scaled(12));
    const int left = static_cast<int>(scaled(10));
    searchTextField_->setGeometry(left, inset, std::max(0, clearX - left), std::max(0, h - 2 * inset));
}

void NewSearchView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutSearchViews();
}

void NewSearchView::bindActions() {
    // Both buttons' taps pass through throttledTaps. The subscriptions live in disposeBag_, so
    // they end when the view is destroyed.
    throttledTaps(tapStream(searchButton_)).subscribe([this](const Unit&) { submit(); }).disposed(disposeBag_);
    throttledTaps(tapStream(clearButton_)).subscribe([this](const Unit&) { clearText(); }).disposed(disposeBag_);
    // textEdited fires only for user edits, not for setText. Because of that, clearText has to
    // hide the clear button itself.
    connect(searchTextField_, &QLineEdit::textEdited, this, &NewSearchView::textWillChange);
    // Return never searches; only the search button does. Losing focus then triggers
    // editingFinished, which logs the text.
    connect(searchTextField_, &QLineEdit::returnPressed, searchTextField_, [this] { searchTextField_->clearFocus(); });
    connect(searchTextField_, &QLineEdit::editingFinished, this, [this] {
        const QString text = searchTextField_->text();
        Console::log(text.isEmpty() ? std::string("TextField is empty")
                                    : "User finished typing: " + text.toStdString());
    });
}

void NewSearchView::submit() {
    // Surrounding whitespace is trimmed. A field holding only spaces is passed on as empty text.
    const QString text = searchTextField_->text().trimmed();
    searchTextField_->clearFocus();
    if (searchAction) searchAction(text);
}

void NewSearchView::clearText() {
    // setText does not emit textEdited, so textWillChange is not called here.
    searchTextField_->setText(QString());
    clearButton_->hide();
}

void NewSearchView::textWillChange(const QString& text) { clearButton_->setVisible(!text.isEmpty()); }

}  // namespace vireloom
