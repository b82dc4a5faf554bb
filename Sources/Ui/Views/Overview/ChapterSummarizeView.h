#pragma once
#include <QWidget>
#include <functional>

#include "Rx/Disposable.h"

class QAbstractButton;
class QLabel;

namespace vireloom {

class ImageView;
class RoundedView;
class SymbolButton;

// One chapter row of the overview page: the title, a chevron and a hairline; the whole row is
// its button.
class ChapterSummarizeView : public QWidget {
    Q_OBJECT
public:
    explicit ChapterSummarizeView(QWidget* parent = nullptr);

    SymbolButton* chapterButton() const { return chapterButton_; }
    ImageView* iconImageView() const { return iconImageView_; }
    QLabel* chapterLabel() const { return chapterLabel_; }

    std::function<void()> onButtonTapped;

private:
    SymbolButton* chapterButton_;
    ImageView* iconImageView_;
    QLabel* chapterLabel_;
    RoundedView* lineView_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
