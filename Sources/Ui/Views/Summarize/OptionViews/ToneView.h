#pragma once
#include "Views/Summarize/OptionViews/OptionSectionView.h"

namespace vireloom {

// The "Tone" section of the summary options sheet.
class ToneView : public OptionSectionView {
    Q_OBJECT
public:
    explicit ToneView(QWidget* parent = nullptr);
};

}  // namespace vireloom
