#pragma once
#include "Views/Settings/SettingItemView.h"

namespace vireloom {

// A row of "Our growth apps": the other app's rounded icon and its name, no chevron.
class AppItemView : public SettingItemView {
    Q_OBJECT
public:
    explicit AppItemView(QWidget* parent = nullptr);
};

}  // namespace vireloom
