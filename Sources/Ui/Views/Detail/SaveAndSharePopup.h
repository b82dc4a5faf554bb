#pragma once
#include <QImage>
#include <QWidget>
#include <functional>
#include <memory>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class CardBody;
class DetailViewModel;
class MainButton;
class RoundedView;
class SymbolButton;

// The key-idea card: the book's title, its author and one key idea in quotes over a footer, with
// Share and Save. Both render the card's content area into an image for the owner. In a window too
// short for the whole card, the content area scrolls inside it, above the buttons.
class SaveAndSharePopup : public QWidget {
    Q_OBJECT
public:
    explicit SaveAndSharePopup(QWidget* parent = nullptr);

    SymbolButton* opacityButton() const { return opacityButton_; }
    RoundedView* frameView() const { return frameView_; }
    RoundedView* exportView() const { return exportView_; }
    RoundedView* mainView() const { return mainView_; }
    QLabel* nameBookLabel() const { return nameBookLabel_; }
    QLabel* authorLabel() const { return authorLabel_; }
    QLabel* keyIdeaLabel() const { return keyIdeaLabel_; }
    QLabel* fromLabel() const { return fromLabel_; }
    MainButton* saveButton() const { return saveButton_; }
    MainButton* shareButton() const { return shareButton_; }

    std::function<void(const QImage&)> actionSave;
    std::function<void(const QImage&)> actionShare;
    std::function<void()> hidePopupAction;

    // Fills the texts; the idea in double quotes. Long titles and ideas shrink to fit their lines.
    void configureShareCard(const QString& title, const QString& author, const QString& idea);
    void applyReadingMode(const QString& mode);
    // The image Save and Share hand over: the content area, rendered anew.
    QImage renderCard();

private:
    void setupViews();
    void bindActions();

    SymbolButton* opacityButton_;
    RoundedView* frameView_;
    RoundedView* exportView_;
    RoundedView* mainView_;
    QLabel* nameBookLabel_;
    QLabel* authorLabel_;
    QLabel* keyIdeaLabel_;
    QLabel* fromLabel_;
    QWidget* spacingView_;
    CardBody* body_ = nullptr;
    MainButton* shareButton_;
    MainButton* saveButton_;
    DisposeBag disposeBag_;
    std::shared_ptr<DetailViewModel> detailViewModel_;
};

}  // namespace vireloom
