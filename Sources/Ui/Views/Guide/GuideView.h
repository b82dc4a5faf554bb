#pragma once
#include "Components/Others/RoundedView.h"

class QLabel;
class QVBoxLayout;

namespace vireloom {

class ImageView;

// One still step card of the how-to guide: a title, a subtitle and a picture of a fixed height.
class GuideView : public RoundedView {
    Q_OBJECT
public:
    explicit GuideView(QWidget* parent = nullptr);
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* subtitleLabel() const { return subtitleLabel_; }
    ImageView* imageView() const { return imageView_; }
    // The step's texts, picture and picture height.
    void configure(const QString& title, const QString& subtitle, const QString& image, int imageHeight);

private:
    void styling();
    void layout();

    QLabel* titleLabel_;
    QLabel* subtitleLabel_;
    ImageView* imageView_;
};

// The card look both guide cards share: #F0ECE5, corner radius 24, a 1-point #111111 border, and
// the title and subtitle styles.
void styleGuideCard(RoundedView* card, QLabel* title, QLabel* subtitle);
// The card's column: title 10 from the top and sides, subtitle 5 below it, then 10 of space for
// what follows (10 from the sides and the bottom).
QVBoxLayout* makeGuideCardColumn(RoundedView* card, QLabel* title, QLabel* subtitle);

}  // namespace vireloom
