#pragma once
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>
#include <memory>
#include <string>
#include <vector>

#include "Framework/ViewController.h"

namespace vireloom::test {

// A screen that writes each lifecycle hook as "<name> <hook>" into a shared journal, and paints
// itself in one colour with its name in the middle (for screenshots).
class RecordingScreen : public ViewController {
public:
    RecordingScreen(std::string name, std::shared_ptr<std::vector<std::string>> journal, QColor colour = Qt::white)
        : name_(std::move(name)), journal_(std::move(journal)), colour_(colour) {}

    static std::shared_ptr<RecordingScreen> make(const std::string& name, std::shared_ptr<std::vector<std::string>> journal,
                                                 QColor colour = Qt::white) {
        return std::make_shared<RecordingScreen>(name, std::move(journal), colour);
    }

    const std::string& name() const { return name_; }

protected:
    void viewDidLoad() override {
        note("load");
        if (colour_.alpha() > 0) {
            QPalette p = view()->palette();
            p.setColor(QPalette::Window, colour_);
            view()->setPalette(p);
            view()->setAutoFillBackground(true);
        }
        auto* label = new QLabel(QString::fromStdString(name_), view());
        label->setAlignment(Qt::AlignCenter);
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        label->setGeometry(0, 100, 393, 40);
    }
    void viewWillAppear(bool) override { note("willAppear"); }
    void viewDidAppear(bool) override { note("didAppear"); }
    void viewWillDisappear(bool) override { note("willDisappear"); }
    void viewDidDisappear(bool) override { note("didDisappear"); }

private:
    void note(const std::string& hook) { journal_->push_back(name_ + " " + hook); }
    std::string name_;
    std::shared_ptr<std::vector<std::string>> journal_;
    QColor colour_;
};

// A recording screen shown as a 650-high bottom sheet with 30-point corners.
class TallSheet : public RecordingScreen {
public:
    using RecordingScreen::RecordingScreen;
    BottomSheetOptions bottomSheetOptions() const override {
        BottomSheetOptions o;
        o.height = 650;
        o.cornerRadius = 30;
        return o;
    }
};

}  // namespace vireloom::test
