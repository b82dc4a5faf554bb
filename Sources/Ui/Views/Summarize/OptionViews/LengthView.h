#pragma once
#include "Views/Summarize/OptionViews/OptionSectionView.h"

namespace vireloom {

// The "Summary Length" section of the summary options sheet.
class LengthView : public OptionSectionView {
    Q_OBJECT
public:
    explicit LengthView(QWidget* parent = nullptr);
};

}  // namespace vireloom
