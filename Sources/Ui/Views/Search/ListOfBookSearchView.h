#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/BookSearchModel.h"
#include "Rx/Disposable.h"
#include "Services/SearchResultList.h"

class QLabel;

namespace vireloom {

class CollectionView;
class FlowLayout;

// The horizontal strip of suggested books: a title over one row of book cards, each with a cover
// picked by its position (every sixth cover repeats). A tapped card reports its book and cover.
class ListOfBookSearchView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit ListOfBookSearchView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    CollectionView* sectionCollectionView() const { return sectionCollectionView_; }
    const SearchResultList& bookSearchs() const { return bookSearchs_; }

    std::function<void(const BookSearchModel& book, const std::string& cover)> actionSelectBook;

    void setSuggestionData(const QString& title, const SearchResultList& books);
    // Collapsed: title, gap and card row all take no height.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed_; }
    // The height the strip needs in its current state.
    int preferredHeight() const;

    static constexpr int coverPeriod = 6;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutStrip();

    QLabel* titleLabel_;
    CollectionView* sectionCollectionView_;
    std::shared_ptr<FlowLayout> layout_;
    SearchResultList bookSearchs_;  // shared with the state store, never copied
    bool collapsed_ = false;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
