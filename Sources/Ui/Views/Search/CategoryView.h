#pragma once
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "CategoryIndexPath.h"
#include "Framework/CollectionViewDataSource.h"
#include "Framework/CollectionViewDelegate.h"
#include "Models/CategoryModel.h"
#include "Rx/Disposable.h"
#include "ViewModels/CategoryRows.h"

class QLabel;
class QScrollArea;

namespace vireloom {

class CategoryRowsLayout;
class CollectionView;
class SearchViewModel;

// The "Categories" block: the remote categories as tags in three rows balanced by width, which
// scroll sideways together. A tap (while allowed) hands the tag's title to the search screen and
// then marks the tag as selected.
class CategoryView : public QWidget, public CollectionViewDataSource, public CollectionViewDelegate {
    Q_OBJECT
public:
    explicit CategoryView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QScrollArea* cateScrollView() const { return cateScrollView_; }
    QWidget* cateContentView() const { return cateContentView_; }
    CollectionView* cateCollectionView() const { return cateCollectionView_; }

    bool shouldAllowSelection = true;
    std::function<void(const QString& title, CategoryIndexPath indexPath)> actionStartSearch;
    const CategoryRows::Rows& listSectionCategories() const { return rows_; }
    bool hasRows() const { return hasRows_; }
    // Setting it restyles nothing until the tags are reloaded.
    std::optional<CategoryIndexPath> selectedIndex;

    void applyCategories(const std::vector<CategoryModel>& list);
    void reloadTags();
    void scrollToSelectedCategory();
    // The content width the rows need (the widest row plus 20 s on each side).
    int contentWidth() const { return contentWidth_; }
    // Title, gap and the 170-high tag area.
    int preferredHeight() const;

    // The title's width in the tag face (bold, 16 s), as a label sized to fit measures it.
    static double titleWidth(const std::string& title);

    // The item number of a tag in the collection, and back.
    int flatIndex(CategoryIndexPath path) const;
    std::optional<CategoryIndexPath> indexPath(int flat) const;

    int numberOfItems(CollectionView& view) override;
    CollectionViewCell* cellForItem(CollectionView& view, int index) override;
    void didSelectItem(CollectionView& view, int index) override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutCategoryViews();

    QLabel* titleLabel_;
    QScrollArea* cateScrollView_;
    QWidget* cateContentView_;
    std::shared_ptr<CategoryRowsLayout> layout_;
    CollectionView* cateCollectionView_;
    DisposeBag disposeBag_;
    std::shared_ptr<SearchViewModel> viewModel_;
    CategoryRows::Rows rows_;
    bool hasRows_ = false;
    int contentWidth_ = 0;
};

}  // namespace vireloom
