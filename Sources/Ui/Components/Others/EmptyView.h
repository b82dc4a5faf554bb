#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;

// The empty-state panel: the "ic_empty" picture above "No books on your shelf yet", centred on cream.
class EmptyView : public QWidget {
    Q_OBJECT
public:
    explicit EmptyView(QWidget* parent = nullptr);

    RoundedView* containerView() const { return containerView_; }
    QWidget* frameView() const { return frameView_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutContent();
    RoundedView* containerView_;
    QWidget* frameView_;
    ImageView* iconImageView_;
    QLabel* titleLabel_;
};

}  // namespace vireloom
