#pragma once
#include <QColor>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

#include "Bases/ModalBaseViewController.h"
#include "Framework/LayoutConstraint.h"

class QHBoxLayout;
class QLabel;

namespace vireloom {

class AdjustTextDelegate;
class BrightnessSliderView;
class DetailViewModel;
class FontSizeView;
class FontTextButton;
class ReadingModeView;
struct ReaderTheme;
class UserDefaultService;

// The "Display Settings" sheet: colour mode swatches, text size, brightness and font style. Every
// change is stored at once and applied at once; there is nothing to confirm.
class SizeTextModal : public ModalBaseViewController {
    Q_OBJECT
public:
    SizeTextModal();
    ~SizeTextModal() override;

    std::weak_ptr<AdjustTextDelegate> adjustDelegate;

    ReadingModeView* readingModeView() const { return readingModeView_; }
    FontSizeView* fontSizeView() const { return fontSizeView_; }
    BrightnessSliderView* brightnessSliderView() const { return brightnessSliderView_; }
    QLabel* titleFontStyleLabel() const { return titleFontStyleLabel_; }
    std::vector<FontTextButton*> fontButtons() const { return buttons_; }
    QColor backgroundColor() const { return background_; }

    int sizeText() const { return sizeText_; }
    float brightness() const { return brightness_; }
    int fontText() const { return fontText_; }
    const QString& bgColor() const { return bgColor_; }

    const QStringList buttonArr{"Arial", "Bookerly", "Times New Roman"};
    const std::vector<float> snapPoints{14, 16, 18, 20};

    // The size slider moved: snapped, shown, and applied when the snapped size changed.
    void sizeSliderMoved(float value);
    void applyFontSize(float value);
    void applyBrightness(float value);
    void selectFontStyle(int index, const QString& mode, FontTextButton* tapped);
    void selectReadingMode(const QString& mode);
    void setupFontButtons(const QString& mode);
    static const ReaderTheme& fontButtonTheme(const QString& mode);
    void applyReadingMode(const QString& mode);

    // Tall enough for the whole row of font buttons, with a margin under it.
    double shortFormHeight() const override;
    double longFormHeight() const override { return shortFormHeight(); }

protected:
    void setupViews() override;
    void setupRx() override;

private:
    void applyStoredSettings();
    void tellReader(int size, int font);

    std::shared_ptr<DetailViewModel> detailViewModel_;
    UserDefaultService& userDefault_;
    int sizeText_;
    float brightness_;
    int fontText_;
    QString bgColor_;
    float lastSnappedSize_ = -1;
    QColor background_;
    ReadingModeView* readingModeView_ = nullptr;
    FontSizeView* fontSizeView_ = nullptr;
    BrightnessSliderView* brightnessSliderView_ = nullptr;
    QLabel* titleFontStyleLabel_ = nullptr;
    QWidget* buttonStackView_ = nullptr;
    QHBoxLayout* buttonLayout_ = nullptr;
    std::vector<FontTextButton*> buttons_;
};

}  // namespace vireloom
