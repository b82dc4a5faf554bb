#pragma once
#include <functional>
#include <vector>

#include "Components/Others/RoundedView.h"
#include "Views/Detail/ContextMenuItem.h"

class QLabel;

namespace vireloom {

// One key idea in a rounded, outlined box. Its long-press menu offers "Copy" and "Share & save".
class KeyIdeaView : public RoundedView {
    Q_OBJECT
public:
    explicit KeyIdeaView(QWidget* parent = nullptr);

    QWidget* centerView() const { return centerView_; }
    QLabel* ideaLabel() const { return ideaLabel_; }

    std::function<void()> copyAction;
    std::function<void()> shareAction;

    void applyReadingMode(const QString& mode);
    std::vector<ContextMenuItem> menuItems();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* centerView_;
    QLabel* ideaLabel_;
};

}  // namespace vireloom
