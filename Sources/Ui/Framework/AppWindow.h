#pragma once
#include <QWidget>

namespace vireloom {

// The phone-sized window the app draws in: ScreenMetrics::size(), 393 × 852 logical pixels where the
// screen has the room (Framework/ScreenFit sizes it to the screen it is on).
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);
};

}  // namespace vireloom
