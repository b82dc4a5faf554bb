#pragma once
#include <QAbstractButton>
#include <QColor>
#include <optional>

#include "Extensions/AppImage.h"

namespace vireloom {

class ImageView;

// A button that shows one centred image.
class SymbolButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit SymbolButton(QWidget* parent = nullptr);

    ImageView* symbolImageView() const { return symbolImageView_; }
    // The image fitted in a centred square of `symbolSize` (plain pixels), the background and the
    // corner radius.
    void setSymbol(std::optional<AppImage> image, int symbolSize, const QColor& background = Qt::transparent,
                   double cornerRadius = 0);
    // Only the image and its centred size.
    void setSymbol(std::optional<AppImage> image, int width, int height);

    QColor backgroundColor() const { return background_; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutSymbol();
    ImageView* symbolImageView_;
    QSize symbolSize_;
    QColor background_ = Qt::transparent;
};

}  // namespace vireloom
