#pragma once
#include <QString>
#include <QWidget>

namespace vireloom {

class CollectionView;

// A reusable cell. The collection view hands it out again for another item once it leaves the
// visible area; prepareForReuse runs before that.
class CollectionViewCell : public QWidget {
    Q_OBJECT
public:
    explicit CollectionViewCell(QWidget* parent = nullptr) : QWidget(parent) {}

    const QString& reuseIdentifier() const { return reuseIdentifier_; }
    // The item the cell shows now (-1 while unused).
    int index() const { return index_; }
    bool isSelected() const { return selected_; }
    void setSelected(bool selected) {
        if (selected_ == selected) return;
        selected_ = selected;
        selectionChanged(selected);
    }

protected:
    virtual void prepareForReuse() {}
    // Restyle for the selection here.
    virtual void selectionChanged(bool selected) { (void)selected; }

private:
    friend class CollectionView;
    QString reuseIdentifier_;
    int index_ = -1;
    bool selected_ = false;
};

}  // namespace vireloom
