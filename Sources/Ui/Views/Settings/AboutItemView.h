#pragma once
#include "Views/Settings/SettingItemView.h"

namespace vireloom {

// A row of "About": its icon, its title and a chevron.
class AboutItemView : public SettingItemView {
    Q_OBJECT
public:
    explicit AboutItemView(QWidget* parent = nullptr);
    ImageView* chevronImageView() const { return chevronImageView_; }

private:
    ImageView* chevronImageView_;
};

}  // namespace vireloom
