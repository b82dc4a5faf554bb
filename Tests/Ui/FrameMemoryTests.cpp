#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

#include "Framework/FrameMemory.h"
#include "Support/Core/TestEnvironment.h"

using namespace vireloom;

// Images live at once never share memory; the memory of one gone (with its copies) serves the next that
// fits in it, and one larger than any kept piece gets new memory.
TEST(FrameMemory, LiveImagesNeverShareMemoryAndAGoneOnesServesTheNext) {
    test::TestEnvironment env;
    const auto format = QImage::Format_ARGB32_Premultiplied;
    const QSize window(200, 100);
    QImage a = FrameMemory::image({100, 50}, format, window);
    QImage b = FrameMemory::image({100, 50}, format, window);
    ASSERT_FALSE(a.isNull());
    ASSERT_NE(a.constBits(), b.constBits());
    a.fill(Qt::red);
    QPainter(&b).fillRect(b.rect(), Qt::blue);
    EXPECT_EQ(a.pixelColor(99, 49), QColor(Qt::red));
    EXPECT_EQ(b.pixelColor(0, 0), QColor(Qt::blue));

    const uchar* memory = a.constBits();
    a = QImage();
    QImage c = FrameMemory::image({200, 100}, format, window);
    EXPECT_EQ(c.constBits(), memory) << "a piece is as large as the window: any of its images fits";
    EXPECT_EQ(c.bytesPerLine(), 200 * 4);

    const QImage copy = c;
    c = QImage();
    QImage d = FrameMemory::image({200, 100}, format, window);
    EXPECT_NE(d.constBits(), memory) << "a copy still holds the memory";
    EXPECT_NE(d.constBits(), b.constBits());

    QImage large = FrameMemory::image({400, 300}, format, window);
    ASSERT_EQ(large.size(), QSize(400, 300));
    large.fill(Qt::green);
    EXPECT_EQ(large.pixelColor(399, 299), QColor(Qt::green));
    EXPECT_EQ(copy.size(), QSize(200, 100));
}
