#pragma once
#include "Components/Others/RoundedView.h"

namespace vireloom {

class ActivityIndicator;

// A full-cover cream overlay with a centred spinner; its owner starts and stops the spinner and
// shows or hides the view.
class LoadingView : public RoundedView {
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);

    ActivityIndicator* loadingSearchIndicator() const { return loadingSearchIndicator_; }

private:
    ActivityIndicator* loadingSearchIndicator_;
};

}  // namespace vireloom
