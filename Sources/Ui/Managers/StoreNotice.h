#pragma once
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

#include "Io/KeyValueStore.h"
#include "Rx/Disposable.h"
#include "Services/StoreNoticeText.h"

namespace vireloom {

class BaseViewController;
class NotificationPopup;
class Window;
struct StoreError;

// Tells the person, with the app's error popup, when their data could not be kept: once at start when
// the store was damaged, read-only or unopenable (showOpeningNotice, on the first screen), when damage
// is found later or a full disk is met by a write (on the screen on top, once), and when a change could
// not be saved, on the screen on top, once per action: further failures before the next press of a key
// or a button are the same news. A change held by a store that cannot be written is not told again:
// the opening notice, or the full disk's, said what becomes of it.
//
// A close of the window waits for the writes queued before it, its own (beforeClosing) included, and
// for one more try at the changes held for a full disk; when some are still held, a popup over the
// screen on top says what would be lost; Try Again
// (also a tap beside the card, or Escape) writes them again and closes once they are in, Close Anyway
// closes without them. A quit of the whole app (a signal, as at logout) closes the window without
// asking: the app's end tries them once more and says on the console what was not saved.
class StoreNotice : public QObject {
    Q_OBJECT
public:
    // Listens to the shared settings store's failed writes over `window`'s screens.
    explicit StoreNotice(Window& window);
    ~StoreNotice() override;

    // What the app writes as its window closes, queued before the close decides whether changes wait.
    std::function<void()> beforeClosing;

    // The opening notice on `screen`, when there is one.
    static void showOpeningNotice(BaseViewController& screen);
    // The error popup on `screen` as a notice: `lead` (what happened, in a few words) in the place of its
    // apology, and `description` (what happened and what the person can do) open under it, without a
    // code; false when the screen already shows its error popup. A description that names a kept file
    // (`keptFile`) shows as text the person can select, the path at its size and whole.
    static bool showOnScreen(BaseViewController& screen, const std::string& description, const std::string& lead,
                             const std::string& keptFile = {});
    // The same for a change that was not saved, `description` saying why.
    static bool showOnScreen(BaseViewController& screen, const std::string& description);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell(const StoreError& error);
    // Damage found in the store while the app runs, or a full disk met: told on the screen on top,
    // whatever was pressed.
    void tellNotice(const StoreNoticeText& notice);
    // Whether a close of the window waits for the changes held; starts writing them when it does.
    bool holdClose();
    // Writes the changes held once more, off the main thread: closes once they are in, else asks.
    void tryHeldBeforeClosing();
    void closedWithHeld(std::optional<KeyValueStore::HeldCount> left);
    void askBeforeClosing(const KeyValueStore::HeldCount& held);
    void closeNow();

    QPointer<Window> window_;
    bool armed_ = false;  // a press has come since the last notice
    bool quitting_ = false;     // the whole app is being quit: its window closes without asking
    bool closeHeld_ = false;    // a close waits for the changes held (being written, or the person asked)
    bool closeLetGo_ = false;   // the next close of the window goes through
    QPointer<NotificationPopup> closePopup_;
    DisposeBag disposeBag_;
};

}  // namespace vireloom
