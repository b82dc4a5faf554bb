#pragma once
#include <QWidget>
#include <functional>
#include <memory>

#include "Rx/Disposable.h"

class QLabel;

namespace vireloom {

class AiSearchView;
class SearchViewModel;

// The "Result" block: its title over a container holding the grid, at least 350 s tall, growing
// with the grid's content.
class NewSearchResultView : public QWidget {
    Q_OBJECT
public:
    explicit NewSearchResultView(QWidget* parent = nullptr);

    QLabel* titleLabel() const { return titleLabel_; }
    QWidget* containerView() const { return containerView_; }
    AiSearchView* aiSearchView() const { return aiSearchView_; }

    // Set by the search screen; the block itself never calls it.
    std::function<void()> showErrPopupAction;

    int containerHeight() const { return containerHeight_; }
    // Title, gap and container.
    int preferredHeight() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBlock();

    QLabel* titleLabel_;
    QWidget* containerView_;
    AiSearchView* aiSearchView_;
    DisposeBag disposeBag_;
    std::shared_ptr<SearchViewModel> viewModel_;
    int containerHeight_ = 0;
};

}  // namespace vireloom
