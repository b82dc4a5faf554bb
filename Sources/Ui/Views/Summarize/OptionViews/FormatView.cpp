/*
 * Builds the "Summary Format" section: a heading over a fixed row of pills, with the view acting
 * as its own collection data source and delegate. Each count, cell and tap reads the remote format
 * list afresh, so they may see different lists; the index checks cover that. A tap copies the
 * stored options, changes only the format id and writes them back. selectFormat only highlights a
 * pill and stores nothing.
 */
#include "FormatView.h"

#include <QLabel>
#include <optional>

#include "Extensions/AppFonts.h"
#include "Extensions/Palette.h"
#include "Extensions/ViewExtensions.h"
#include "Framework/Anchors.h"
#include "Framework/CollectionView.h"
#include "Framework/FlowLayout.h"
#include "Platform/ScreenMetrics.h"
#include "Services/RemoteConfigManagerImpl.h"
#include "Services/UserDefaultService.h"
#include "Views/Summarize/OptionCells/OptionSummaryCell.h"

namespace vireloom {

namespace {

const QString kCellIdentifier = "OptionSummaryCell";

// The format list is read again on every call, so a change to the publisher between the count and
// a cell or tap is seen at once.
std::vector<FormatModel> currentFormats() { return RemoteConfigManagerImpl::shared().formatConfigPublisher.value(); }

// The first entry with the id wins.
std::optional<int> indexOfFormat(const std::vector<FormatModel>& formats, const std::string& id) {
    // Linear scan from the front: with duplicate ids the first entry wins, and an empty list gives
    // nullopt.
    for (size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].id == id) return static_cast<int>(i);
    }
    return std::nullopt;
}

std::shared_ptr<FlowLayout> makeFormatLayout() {
    auto layout = std::make_shared<FlowLayout>();
    layout->setScrollDirection(ScrollDirection::horizontal);
    // The 54-point pill height equals the band left under the heading: 91 - 25 - 12 = 54.
    layout->setItemSize({174, 54});
    layout->setMinimumLineSpacing(10);
    layout->setMinimumInteritemSpacing(12);
    return layout;
}

}  // namespace

FormatView::FormatView(QWidget* parent)
    : QWidget(parent), titleLabel_(new QLabel(this)), formatColletionView_(new CollectionView(makeFormatLayout(), this)) {
    const ScreenSize screen = ScreenMetrics::size();
    // A full-screen starting frame; the anchors set at the end of the constructor fit the view
    // into the band under the heading.
    formatColletionView_->setGeometry(0, 0, static_cast<int>(screen.width), static_cast<int>(screen.height));
    formatColletionView_->registerCell<OptionSummaryCell>(kCellIdentifier);
    formatColletionView_->setScrollEnabled(false);
    // The 16-point side insets put the first pill in line with the heading's left margin.
    formatColletionView_->setContentInset(QMarginsF(16, 0, 16, 0));
    formatColletionView_->setDelegate(this);
    formatColletionView_->setDataSource(this);

    titleLabel_->setTextFormat(Qt::PlainText);
    setTextAndColor(titleLabel_, "Summary Format", colorNearBlack());
    titleLabel_->setFont(appFont(18, FontStyle::Bold));

    Anchors(titleLabel_).left(leftOf(this), scaled(16));
    Anchors(titleLabel_).top(topOf(this));
    // The stand-in face's line box is taller than the design's; this keeps heading, gap and pills
    // inside the 91-point section.
    Anchors(titleLabel_).height(91 - 12 - 54);
    // Heading 25, gap 12 and pills 54 add up to 91, the height sizeHint reports and the sheet
    // anchors.
    Anchors(formatColletionView_).top(bottomOf(titleLabel_), 12);
    Anchors(formatColletionView_).horizontalEdges(this);
    Anchors(formatColletionView_).bottom(bottomOf(this));
}

QSize FormatView::sizeHint() const { return {393, 91}; }

// An empty remote list gives no pills at all.
int FormatView::numberOfItems(CollectionView&) { return static_cast<int>(currentFormats().size()); }

CollectionViewCell* FormatView::cellForItem(CollectionView& view, int index) {
    // If the dequeued cell is not an OptionSummaryCell it is returned untouched, without a title.
    CollectionViewCell* cell = view.dequeueReusableCell(kCellIdentifier, index);
    if (auto* pill = dynamic_cast<OptionSummaryCell*>(cell)) {
        // The list may have shrunk since the count was taken: a missing entry draws an empty pill.
        const auto formats = currentFormats();
        const bool present = index >= 0 && static_cast<size_t>(index) < formats.size();
        pill->titleLabel()->setText(present ? QString::fromStdString(formats[index].title) : QString());
    }
    return cell;
}

// Only a valid index writes to the store; the length, tone and language in the stored options are
// carried over unchanged.
void FormatView::didSelectItem(CollectionView& view, int index) {
    const auto formats = currentFormats();
    auto& store = UserDefaultService::shared();
    if (index < 0 || static_cast<size_t>(index) >= formats.size()) {
        // A pill whose entry left the list stores nothing; show the stored choice again instead.
        view.deselectItem(index);
        // If the stored id is no longer in the list, no pill stays selected.
        if (auto stored = indexOfFormat(formats, store.optionsSum().sumFormat)) view.selectItem(*stored, false, ScrollPosition::none);
        return;
    }
    OptionsSumModel choice = store.optionsSum();
    choice.sumFormat = formats[index].id;
    store.setOptionsSum(choice);
}

void FormatView::selectFormat(const std::string& id) {
    // No match leaves the current selection as it is; the sheet calls this when it fills its
    // labels.
    if (auto index = indexOfFormat(currentFormats(), id))
        formatColletionView_->selectItem(*index, false, ScrollPosition::centeredHorizontally);
}

}  // namespace vireloom
