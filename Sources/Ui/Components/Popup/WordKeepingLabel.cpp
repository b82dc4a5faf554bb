#include "WordKeepingLabel.h"

#include <QAbstractScrollArea>
#include <QFontInfo>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBoundaryFinder>
#include <algorithm>
#include <array>
#include <utility>

#include "Components/Others/LabelFitting.h"

namespace vireloom {

namespace {

constexpr size_t kKeptWidths = 4;

// Whether `text` is wider than `width`. A long text is measured by its start first (twice as many
// characters as the width holds on average): when that alone is wider, so is the whole, and the rest
// need not be shaped.
bool widerThan(const QFontMetricsF& metrics, const QString& text, double width) {
    const auto start = static_cast<qsizetype>(2 * width / std::max(1.0, metrics.averageCharWidth())) + 1;
    if (text.size() > start && metrics.horizontalAdvance(text.left(start)) > width) return true;
    return metrics.horizontalAdvance(text) > width;
}

// The label's font at the largest pixel size, down to half, at which `word` fits `width`; half size when
// none does.
QFont fittedFont(QFont font, const QString& word, double width) {
    const int size = font.pixelSize() > 0 ? font.pixelSize() : QFontInfo(font).pixelSize();
    font.setPixelSize(largestFittingSize(size, [&](int px) {
        font.setPixelSize(px);
        return !widerThan(QFontMetricsF(font), word, width);
    }));
    return font;
}

// `word` in pieces no wider than `width` in `font`, cut between whole characters. Each piece takes the
// characters whose own advances add up to the width, then is measured as it will be drawn (kerning
// between them may differ) and gives characters back to the next piece until it fits; a single
// character wider than the width stands alone.
QStringList cutWord(const QString& word, const QFont& font, double width) {
    const QFontMetricsF metrics(font);
    std::vector<qsizetype> bounds;  // where each character starts, and the word's end
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, word);
    for (qsizetype at = 0; at >= 0; at = characters.toNextBoundary()) bounds.push_back(at);
    std::vector<double> advances(bounds.size() - 1);
    std::array<double, 256> latin1;  // tokens, addresses and base64 repeat a few characters
    latin1.fill(-1);
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        const qsizetype length = bounds[i + 1] - bounds[i];
        const QChar first = word[bounds[i]];
        if (length > 1) {
            advances[i] = metrics.horizontalAdvance(word.mid(bounds[i], length));
        } else if (first.unicode() < latin1.size()) {
            double& known = latin1[first.unicode()];
            advances[i] = known >= 0 ? known : (known = metrics.horizontalAdvance(first));
        } else {
            advances[i] = metrics.horizontalAdvance(first);
        }
    }
    QStringList pieces;
    for (size_t first = 0; first < advances.size();) {
        size_t end = first + 1;
        for (double x = advances[first]; end < advances.size() && x + advances[end] <= width; ++end) x += advances[end];
        const auto piece = [&] { return word.mid(bounds[first], bounds[end] - bounds[first]); };
        while (end > first + 1 && metrics.horizontalAdvance(piece()) > width) --end;
        pieces << piece();
        first = end;
    }
    return pieces;
}

std::vector<WordKeepingLabel::Line> layOut(const QString& text, const QFont& base, int width) {
    std::vector<WordKeepingLabel::Line> lines;
    const QFontMetricsF metrics(base);
    for (const QString& paragraph : text.split('\n')) {
        QString current;
        const auto flush = [&] {
            lines.push_back({current, base});
            current.clear();
        };
        const QStringList words = paragraph.split(' ', Qt::SkipEmptyParts);
        if (words.isEmpty()) flush();
        for (const QString& word : words) {
            if (widerThan(metrics, word, width)) {
                // Its own line, as large as fits; at half size and still too wide, cut where lines end.
                if (!current.isEmpty()) flush();
                const QFont small = fittedFont(base, word, width);
                for (const QString& piece : cutWord(word, small, width)) lines.push_back({piece, small});
                continue;
            }
            const QString joined = current.isEmpty() ? word : current + ' ' + word;
            if (current.isEmpty() || metrics.horizontalAdvance(joined) <= width) {
                current = joined;
            } else {
                flush();
                current = word;
            }
        }
        if (!current.isEmpty()) flush();
    }
    return lines;
}

}  // namespace

WordKeepingLabel::WordKeepingLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setWordWrap(true);
    QSizePolicy policy = sizePolicy();
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

const WordKeepingLabel::Layout& WordKeepingLabel::layoutFor(int width) const {
    width = std::max(1, width);
    if (text() != laidText_ || font() != laidFont_) {
        laidText_ = text();
        laidFont_ = font();
        layouts_.clear();
    }
    const auto kept = std::find_if(layouts_.begin(), layouts_.end(), [&](const Layout& l) { return l.width == width; });
    if (kept != layouts_.end()) return *kept;
    if (layouts_.size() >= kKeptWidths) layouts_.erase(layouts_.begin());
    Layout layout;
    layout.width = width;
    layout.lines = layOut(laidText_, laidFont_, width);
    int top = 0;
    for (const Line& line : layout.lines) {
        layout.tops.push_back(top);
        top += QFontMetrics(line.font).lineSpacing();
        QStaticText& drawn = layout.drawn.emplace_back(line.text);
        drawn.setTextFormat(Qt::PlainText);
    }
    layout.tops.push_back(top);
    layout.ended.resize(layout.lines.size());
    layouts_.push_back(std::move(layout));
    return layouts_.back();
}

WordKeepingLabel::Layout& WordKeepingLabel::layoutFor(int width) {
    return const_cast<Layout&>(std::as_const(*this).layoutFor(width));
}

std::vector<WordKeepingLabel::Line> WordKeepingLabel::linesFor(int width) const { return layoutFor(width).lines; }

int WordKeepingLabel::heightForWidth(int width) const {
    if (text().isEmpty()) return 0;
    return layoutFor(width).tops.back();
}

QSize WordKeepingLabel::sizeHint() const {
    const int width = std::max(1, this->width());
    return {width, heightForWidth(width)};
}

QSize WordKeepingLabel::minimumSizeHint() const { return {0, 0}; }

QRect WordKeepingLabel::inSight() const {
    // The parents cut the label up to the content of a scrolling view around it (a card's scrolling
    // body): what that view scrolls out of sight is still there to be scrolled back, so its fold cuts
    // nothing, and the lines laid out stay the same at every scroll.
    QRect sight = rect();
    for (const QWidget* child = this; !child->isWindow() && child->parentWidget(); child = child->parentWidget()) {
        const QWidget* parent = child->parentWidget();
        const auto* area = qobject_cast<const QAbstractScrollArea*>(parent->parentWidget());
        if (area && area->viewport() == parent) break;
        sight &= QRect(mapFrom(parent, QPoint(0, 0)), parent->size());
    }
    return sight;
}

std::size_t WordKeepingLabel::wholeLinesInSight(const Layout& layout) const {
    const int bottom = inSight().bottom() + 1;
    std::size_t count = 0;
    while (count < layout.lines.size() && layout.tops[count + 1] <= bottom) ++count;
    return count;
}

QString WordKeepingLabel::endedLine(const Layout& layout, std::size_t index) const {
    const Line& line = layout.lines[index];
    return endedInEllipsis(QFontMetricsF(line.font), line.text, layout.width);
}

QStaticText& WordKeepingLabel::endedStaticLine(Layout& layout, std::size_t index) const {
    std::optional<QStaticText>& ended = layout.ended[index];
    if (!ended) {
        ended.emplace(endedLine(layout, index));
        ended->setTextFormat(Qt::PlainText);
    }
    return *ended;
}

QStringList WordKeepingLabel::shownLines() const {
    const Layout& layout = layoutFor(width());
    const std::size_t count = wholeLinesInSight(layout);
    QStringList shown;
    for (std::size_t i = 0; i < count; ++i) shown << layout.lines[i].text;
    if (count > 0 && count < layout.lines.size()) shown.last() = endedLine(layout, count - 1);
    return shown;
}

void WordKeepingLabel::readyLines(int height) {
    Layout& layout = layoutFor(width());
    std::size_t count = 0;
    int tallest = 1;
    for (; count < layout.lines.size() && layout.tops[count + 1] <= height; ++count)
        tallest = std::max(tallest, layout.tops[count + 1] - layout.tops[count]);
    if (count == 0) return;
    // Drawn where the label lies across the window and at its pixel ratio: letters are kept for a
    // scale and for where they fall between pixels.
    const int left = mapTo(window(), QPoint(0, 0)).x();
    const qreal ratio = devicePixelRatioF();
    QImage scratch(QSizeF((left + width()) * ratio, tallest * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
    scratch.setDevicePixelRatio(ratio);
    scratch.fill(Qt::transparent);
    QPainter painter(&scratch);
    painter.setPen(palette().color(QPalette::WindowText));
    for (std::size_t i = 0; i < count; ++i) {
        painter.setFont(layout.lines[i].font);
        painter.drawStaticText(QPoint(left, 0), layout.drawn[i]);
        // While the lines below it are left out, each of these is the last one shown in turn.
        painter.drawStaticText(QPoint(left, 0), endedStaticLine(layout, i));
    }
}

void WordKeepingLabel::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    Layout& layout = layoutFor(width());
    // A line its parents cut off (a long text in a details area of bounded height) is left out whole
    // rather than shown sliced through its letters, and the last line shown then ends in "…".
    const std::size_t count = wholeLinesInSight(layout);
    const QRect exposed = event->rect() & inSight();
    for (std::size_t i = 0; i < count; ++i) {
        if (layout.tops[i + 1] <= exposed.top() || layout.tops[i] > exposed.bottom()) continue;
        painter.setFont(layout.lines[i].font);
        if (i + 1 == count && count < layout.lines.size()) {
            painter.drawStaticText(QPoint(0, layout.tops[i]), endedStaticLine(layout, i));
        } else {
            painter.drawStaticText(QPoint(0, layout.tops[i]), layout.drawn[i]);
        }
    }
}

}  // namespace vireloom
