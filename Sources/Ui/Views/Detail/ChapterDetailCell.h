#pragma once
#include <optional>
#include <string>
#include <vector>

#include "Bases/BaseCollectionViewCell.h"
#include "Models/ChapterModel.h"
#include "Views/Detail/ContextMenuItem.h"

class QLabel;
class QScrollArea;
class QVBoxLayout;

namespace vireloom {

class KeyIdeaView;

// One page of the reader: the chapter's heading, title and text, and its key ideas. Long presses
// on the text and on a key idea hand copy, share and save-and-share requests to the delegate.
class ChapterDetailCell : public BaseCollectionViewCell {
    Q_OBJECT
public:
    class ChapterDelegate {
    public:
        virtual ~ChapterDelegate() = default;
        virtual void copyText(const QString& text) = 0;
        virtual void shareText(const QString& text) = 0;
        virtual void saveAndShareIdea(const QString& idea) = 0;
    };

    explicit ChapterDetailCell(QWidget* parent = nullptr);

    QScrollArea* scrollView() const { return scrollView_; }
    QWidget* containerView() const { return containerView_; }
    QLabel* chapterNoLabel() const { return chapterNoLabel_; }
    QLabel* chapterTitleLabel() const { return chapterTitleLabel_; }
    QWidget* chapterContentBgView() const { return chapterContentBgView_; }
    QLabel* chapterContentLabel() const { return chapterContentLabel_; }
    QLabel* keyIdeaLabel() const { return keyIdeaLabel_; }
    QWidget* keyIdeaStack() const { return keyIdeaStack_; }
    std::vector<KeyIdeaView*> keyIdeaViews() const;

    // Not owned; the reader.
    ChapterDelegate* delegate = nullptr;

    // Fills the page from the chapter; the book (for the intro's title) is the library's copy with
    // that id. No id, or no such book: the page stays as it was.
    void configureChapterCell(const ChapterModel& chapter, int number, const std::optional<std::string>& bookId);
    // 0 system font (raw size), 1 Bookerly, 2 Times New Roman (both scaled); others are printed.
    void applyChapterFonts(int textSize, int fontStyle);
    void applyReaderColorMode(const QString& mode);
    void scrollToTop();

    // The chapter text's long-press menu: "Copy" and "Share" of the whole text.
    std::vector<ContextMenuItem> textMenuItems();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QScrollArea* scrollView_;
    QWidget* containerView_;
    QLabel* chapterNoLabel_;
    QLabel* chapterTitleLabel_;
    QWidget* dataView_;
    QWidget* chapterContentBgView_;
    QLabel* chapterContentLabel_;
    QLabel* keyIdeaLabel_;
    QWidget* keyIdeaStack_;
    QVBoxLayout* keyIdeaLayout_;
};

}  // namespace vireloom
