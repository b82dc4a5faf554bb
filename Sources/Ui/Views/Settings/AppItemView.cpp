/*
 * Gives the settings row base 40 and 10, and adds nothing.
 */
#include "AppItemView.h"

namespace vireloom {

AppItemView::AppItemView(QWidget* parent) : SettingItemView(parent, 40, 10) {}

}  // namespace vireloom
