#pragma once
#include <QAbstractTextDocumentLayout>
#include <QPointF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include "Components/Popup/AttributedLabel.h"

namespace vireloom::test {

// The centre of character `index` of a label's text, in the label's coordinates: where a tap on that
// character lands.
inline QPointF pointOfCharacter(const AttributedLabel& label, int index) {
    const QTextDocument& doc = label.document();
    QTextBlock block = doc.findBlock(index);
    const QPointF blockTop = doc.documentLayout()->blockBoundingRect(block).topLeft();
    const int inBlock = index - block.position();
    QTextLine line = block.layout()->lineForTextPosition(inBlock);
    const double x0 = line.cursorToX(inBlock), x1 = line.cursorToX(inBlock + 1);
    return label.textOrigin() + blockTop + QPointF((x0 + x1) / 2, line.y() + line.height() / 2);
}

}  // namespace vireloom::test
