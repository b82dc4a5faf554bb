#pragma once

namespace vireloom {
class DevBackend;
}

namespace vireloom::test {

class TestEnvironment;

// A newcomer's first start: the chat served by `backend` without a token, the guided tour still to come,
// the stores started with the bundled remote configuration, and two proposed books waiting on Home.
// False when the backend or the stores did not start.
bool startAsNewcomer(DevBackend& backend, TestEnvironment& env);

}  // namespace vireloom::test
