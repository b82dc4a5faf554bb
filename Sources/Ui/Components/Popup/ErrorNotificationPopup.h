#pragma once
#include <QWidget>
#include <functional>
#include <optional>

#include "Framework/AnimatedValue.h"
#include "Models/ErrorModel.h"
#include "Rx/Disposable.h"

class QLabel;
class QTextEdit;

namespace vireloom {

class AttributedLabel;
class CardBody;
class MainButton;
class PathKeepingTextEdit;
class RoundedView;
class SymbolButton;
class WordKeepingLabel;

// The error card over a dimmed layer: "Error", an apology whose "See Details" reveals the held
// error's code and description, and Send Email and OK. Dismissing it through its own controls
// clears the app's last API error record. In a window too short for the card, what lies above the
// buttons scrolls.
class ErrorNotificationPopup : public QWidget {
    Q_OBJECT
public:
    struct Range {
        int location = 0;
        int length = 0;
    };

    explicit ErrorNotificationPopup(QWidget* parent = nullptr);

    RoundedView* frameView() const { return frameView_; }
    SymbolButton* opacityButton() const { return opacityButton_; }
    QLabel* titleLabel() const { return titleLabel_; }
    AttributedLabel* subtitleLabel() const { return subtitleLabel_; }
    QWidget* errorFrame() const { return errorFrame_; }
    QLabel* errorCodeLabel() const { return errorCodeLabel_; }
    QLabel* errorDetailLabel() const;
    // A notice's description where a person may need to copy a part of it (a kept file's path): text
    // they can select, in its place, the path taken whole.
    QTextEdit* selectableDetail() const;
    MainButton* contactUsButton() const { return contactUsButton_; }
    MainButton* okButton() const { return okButton_; }

    // Where "See Details" lies in the message.
    std::optional<Range> tappableRange() const { return tappableRange_; }
    const std::optional<ErrorModel>& errorModel() const { return errorModel_; }
    // Holds the error whose details "See Details" opens, and readies them while the card shows.
    void setErrorModel(std::optional<ErrorModel> model);

    // Reported (300 ms, latest wins) for OK and the dimmed layer.
    std::function<void()> hidePopupAction;
    // Reported for Send Email with the recorded error's description and code, in that order.
    std::function<void(const QString& description, const QString& code)> contactUsAction;

    // Fills the details area from the held error and opens it (0.3 s); nothing without an error.
    void showErrorDetails();
    // A notice about the person's own data rather than a failed request, where an apology, a code and
    // trying again mean nothing: `lead` (what happened) takes the apology's place, without "See
    // Details", and the held error's description (what happened and what the person can do) shows in
    // the details area at once, without a code. The card looks as ever. A description that names a file
    // (`keptFile`) shows as text the person can select and copy, every word at its size (a word wider than
    // the card, a long path, wraps where it reaches the card's edge rather than shrinking), the file's path
    // taken whole by a drag or a double-click.
    void showNotice(const QString& lead, const QString& keptFile = {});
    // Back to the apology and the code of a failed request (the screen does this whenever it shows one).
    void showAsError();
    bool showsNotice() const { return showsNotice_; }
    // Whether `point` (message coordinates) lies on "See Details", which a tap opens.
    bool onDetailsLink(QPointF point) const;

    // The details area's current height limit (0 while collapsed).
    double detailsHeightLimit() const { return detailsLimit_; }
    static constexpr double detailsMaxHeight = 350;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setupErrorPopupViews();
    void layoutErrorPopupViews();
    void bindErrorPopupButtons();
    void dismissFromControls();
    void collapseDetails();
    void setApology();
    // Sets the held error's code and description in the details area and lays them out, closed or open.
    void fillDetails();
    void layoutDetails();
    // A long description costs a layout and, at its first paint, the shaping and letters of its lines:
    // both are done in passes of their own while the card shows, so that opening the details only
    // draws them.
    void readyDetails();
    double naturalDetailsHeight() const;
    // The label or, for a selectable notice, the text that shows the description.
    QWidget* shownDetail() const;
    void relayout();

    RoundedView* frameView_;
    SymbolButton* opacityButton_;
    QLabel* titleLabel_;
    AttributedLabel* subtitleLabel_;
    QWidget* errorFrame_;
    QLabel* errorCodeLabel_;
    WordKeepingLabel* errorDetailLabel_;
    PathKeepingTextEdit* selectableDetail_;
    MainButton* contactUsButton_;
    MainButton* okButton_;
    QWidget* buttonRow_;
    CardBody* body_ = nullptr;  // what lies above the buttons
    DisposeBag disposeBag_;
    Disposable readying_;  // the next pass readying the details
    std::optional<Range> tappableRange_;
    std::optional<ErrorModel> errorModel_;
    double detailsLimit_ = 0;
    AnimatedValue detailsHeight_{0};
    bool showsNotice_ = false;
    QString keptFile_;  // of a notice shown selectable; empty otherwise
};

}  // namespace vireloom
