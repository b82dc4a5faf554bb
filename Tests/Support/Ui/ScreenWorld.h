#pragma once

namespace vireloom::test {

// Adds what screen tests need to every test world: when one starts, animations jump to their end
// and the desktop stand-ins (store review, app icons, consent form, mail composer, share sheet,
// current popup) are as on a fresh launch, and now-playing and the screensaver switch reach no bus
// unless the test gives them one; when one ends, windows a test left open are closed and
// deleted, and deferred deletes run, before the shared instances go; events still posted are
// dropped after.
void installScreenWorldHooks();

}  // namespace vireloom::test
