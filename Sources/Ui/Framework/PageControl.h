#pragma once
#include <QColor>
#include <QWidget>

namespace vireloom {

// A row of page dots, the current one marked. It only shows; it takes no touches.
class PageControl : public QWidget {
    Q_OBJECT
public:
    explicit PageControl(QWidget* parent = nullptr);

    int numberOfPages() const { return pages_; }
    void setNumberOfPages(int pages);
    int currentPage() const { return current_; }
    void setCurrentPage(int page);
    void setCurrentPageIndicatorTintColor(const QColor& color);
    void setPageIndicatorTintColor(const QColor& color);
    QColor currentPageIndicatorTintColor() const { return currentColor_; }
    QColor pageIndicatorTintColor() const { return otherColor_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int pages_ = 0;
    int current_ = 0;
    QColor currentColor_ = Qt::black;
    QColor otherColor_ = Qt::gray;
};

}  // namespace vireloom
