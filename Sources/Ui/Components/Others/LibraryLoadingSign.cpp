/*
 * Shows a spinner above one wrapping line of words, stacked in a column between two stretches and
 * hidden until setLoading turns it on. setLoading shows the sign and starts the spinner, or hides
 * it and stops the spinner. prepareFont draws the same words once into a throwaway image.
 */
#include "LibraryLoadingSign.h"

#include <QBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPainter>

#include "Extensions/ViewExtensions.h"
#include "Framework/ActivityIndicator.h"

namespace vireloom {

namespace {
const QString kWords = "Loading your library\u2026";
}  // namespace

LibraryLoadingSign::LibraryLoadingSign(const QFont& font, const QColor& color, QWidget* parent)
    : QWidget(parent),
      indicator_(new ActivityIndicator(ActivityIndicator::Style::medium, this)),
      words_(new QLabel(kWords, this)) {
    indicator_->setColor(color);
    indicator_->setFixedSize(24, 24);
    words_->setTextFormat(Qt::PlainText);
    words_->setFont(font);
    words_->setWordWrap(true);
    words_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setTextColor(words_, color);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(4, 0, 4, 0);
    column->setSpacing(6);
    column->addStretch();
    column->addWidget(indicator_, 0, Qt::AlignHCenter);
    column->addWidget(words_);
    column->addStretch();
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Hidden at first, so a new sign shows nothing until setLoading(true).
    hide();
}

void LibraryLoadingSign::setLoading(bool on) {
    setVisible(on);
    if (on) {
        // Raised so it draws over siblings added after it.
        raise();
        indicator_->startAnimating();
    } else {
        indicator_->stopAnimating();
    }
}

void LibraryLoadingSign::prepareFont(const QFont& font) {
    // Only the drawing matters, not the image: words laid out in the 400 × 40 box fall mostly
    // outside the 8 × 8 image and are dropped.
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setFont(font);
    painter.drawText(QRect(0, 0, 400, 40), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, kWords);
}

}  // namespace vireloom
