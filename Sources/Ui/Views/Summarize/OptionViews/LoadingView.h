#pragma once
#include <QString>

#include "Components/Others/RoundedView.h"

class QLabel;

namespace vireloom {

class ActivityIndicator;

// A full-cover cream overlay with a centred spinner, and under it a caption when the wait needs a word;
// its owner starts and stops the spinner and shows or hides the view.
class LoadingView : public RoundedView {
    Q_OBJECT
public:
    explicit LoadingView(QWidget* parent = nullptr);

    ActivityIndicator* loadingSearchIndicator() const { return loadingSearchIndicator_; }
    // Shown under the spinner; none when empty (the default).
    void setCaption(const QString& caption);
    QLabel* captionLabel() const { return captionLabel_; }

private:
    ActivityIndicator* loadingSearchIndicator_;
    QLabel* captionLabel_;
};

}  // namespace vireloom
