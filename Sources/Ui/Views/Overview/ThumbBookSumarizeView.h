#pragma once
#include <QWidget>

class QLabel;

namespace vireloom {

class ElidedLabel;
class ImageView;
class RoundedView;

// The overview page's cover: the book's thumbnail with its title and author written on it.
class ThumbBookSumarizeView : public QWidget {
    Q_OBJECT
public:
    explicit ThumbBookSumarizeView(QWidget* parent = nullptr);

    ImageView* thumbBookImageView() const { return thumbBookImageView_; }
    QLabel* titleLabel() const { return titleLabel_; }
    ElidedLabel* authorLabel() const { return authorLabel_; }

    void configureThumb(const QString& thumb, const QString& title, const QString& author);
    // Shows the cover named `thumb`, the title and author in the colour that reads on it.
    void setCover(const QString& thumb);

private:
    RoundedView* bgView_;
    ImageView* thumbBookImageView_;
    QWidget* frameTitleView_;
    QLabel* titleLabel_;
    ElidedLabel* authorLabel_;  // one line, ending in an ellipsis when the name is longer
};

}  // namespace vireloom
