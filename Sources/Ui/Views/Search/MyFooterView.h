#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QPushButton;

namespace vireloom {

class ActivityIndicator;
class RoundedView;

// The result grid's footer: "Load more", covered by a spinner while a page is loading (the cover
// takes the taps then, so no second load more can start).
class MyFooterView : public QWidget {
    Q_OBJECT
public:
    explicit MyFooterView(QWidget* parent = nullptr);

    QPushButton* loadMoreButon() const { return loadMoreButon_; }
    RoundedView* loadingView() const { return loadingView_; }
    ActivityIndicator* loadingSearchIndicator() const { return loadingSearchIndicator_; }

    std::function<void()> loadMoreAction;

    // Shows the spinner over the button, or the button again.
    void setLoading(bool loading);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QPushButton* loadMoreButon_;
    RoundedView* loadingView_;
    ActivityIndicator* loadingSearchIndicator_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
