#pragma once
#include <QWidget>

namespace vireloom {

// The strip above the onboarding panel that fades the page picture into the panel's cream:
// transparent at its top, opaque from 72 % of its height down.
class OnboardingGradientView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingGradientView(QWidget* parent = nullptr);
    // Puts the gradient in place (after layout or appearance); it then spans the whole view.
    void buildGradient();
    bool isGradientBuilt() const { return built_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool built_ = false;
};

}  // namespace vireloom
