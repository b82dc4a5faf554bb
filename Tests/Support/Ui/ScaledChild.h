#pragma once
#include <QByteArray>

namespace vireloom::test {

// Runs the test that calls it again, alone, in a child process of this test binary whose screens have
// `scale` device pixels to a point (QT_SCALE_FACTOR, as on a desktop scaled to 150 % or 200 %); whether
// it passed there. `log` takes the child's output.
bool passesAtScale(double scale, QByteArray& log);
// Whether this process is such a child (which runs the test's body at its scale only).
bool inScaledChild();
// In the test's own process, runs it again at 1.5 and at 2 device pixels to a point, each in a child, and
// fails the test where a child fails, with its output; in a child, does nothing.
void expectPassesAtLargerScales();

}  // namespace vireloom::test
