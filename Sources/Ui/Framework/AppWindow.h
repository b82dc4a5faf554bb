#pragma once
#include <QWidget>

namespace vireloom {

// The phone-sized window the app draws in: 393 × 852 logical pixels.
class AppWindow : public QWidget {
    Q_OBJECT
public:
    explicit AppWindow(QWidget* parent = nullptr);
};

}  // namespace vireloom
