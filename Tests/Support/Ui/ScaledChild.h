#pragma once
#include <QByteArray>

namespace vireloom::test {

// Runs the test that calls it again, alone, in a child process of this test binary whose screens have
// `scale` device pixels to a point (QT_SCALE_FACTOR, as on a desktop scaled to 150 % or 200 %); whether
// it passed there. `log` takes the child's output.
bool passesAtScale(double scale, QByteArray& log);
// Whether this process is such a child (which runs the test's body at its scale only).
bool inScaledChild();

}  // namespace vireloom::test
