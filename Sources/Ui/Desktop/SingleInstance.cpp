#include "SingleInstance.h"

#include <QCryptographicHash>
#include <QDBusConnectionInterface>
#include <QDBusError>
#include <QDBusMessage>
#include <QDir>
#include <QFileInfo>
#include <QMetaObject>
#include <cstdio>
#include <utility>

namespace vireloom {

namespace {
// A later start waits this long for the running app to take its link (it may still be launching).
constexpr int kHandOverTimeoutMs = 5000;
}  // namespace

SingleInstance::SingleInstance(const QString& dataFolder, QDBusConnection bus)
    : bus_(std::move(bus)), service_(serviceName(dataFolder)) {}

SingleInstance::~SingleInstance() { release(); }

void SingleInstance::release() {
    if (!owned_) return;
    owned_ = false;
    bus_.unregisterService(service_);
    bus_.unregisterObject(kObjectPath);
}

QString SingleInstance::serviceName(const QString& dataFolder) {
    // Each data folder is its own app with its own name, from the folder's path with its links resolved:
    // a start through a link finds the app already there. (A folder not made yet has no links to resolve.)
    QString path = QFileInfo(dataFolder).canonicalFilePath();
    if (path.isEmpty()) path = QDir::cleanPath(QDir(dataFolder).absolutePath());
    const QByteArray digest = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QString(kBaseServiceName) + ".home_" + QString::fromLatin1(digest);
}

SingleInstance::Start SingleInstance::start(const QString& link) {
    if (!bus_.isConnected() || !bus_.interface()) return Start::alone;
    if (own()) return Start::first;

    QDBusMessage call = QDBusMessage::createMethodCall(service_, kObjectPath, kInterface, "Open");
    call << link;
    const QDBusMessage answer = bus_.call(call, QDBus::Block, kHandOverTimeoutMs);
    if (answer.type() == QDBusMessage::ReplyMessage) return Start::handedOver;
    // An app whose main loop had just ended let the name go without answering: it is ending.
    if (own()) return Start::first;
    std::fprintf(stderr, "vireloom: the running app did not take the link (%s)\n",
                 qPrintable(answer.errorMessage()));
    return Start::alone;
}

bool SingleInstance::own() {
    // The object is in place before the name is, so a call that finds the name finds the object.
    if (!bus_.registerObject(kObjectPath, this, QDBusConnection::ExportScriptableSlots)) return false;
    auto reply = bus_.interface()->registerService(service_, QDBusConnectionInterface::DontQueueService,
                                                   QDBusConnectionInterface::DontAllowReplacement);
    owned_ = reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered;
    if (!owned_) bus_.unregisterObject(kObjectPath);
    return owned_;
}

void SingleInstance::setLinkHandler(std::function<void(const QString& link)> handler) {
    handler_ = std::move(handler);
    const QStringList waiting = std::exchange(pending_, {});
    for (const QString& link : waiting) handler_(link);
}

void SingleInstance::Open(const QString& link) {
    if (!owned_) {
        if (calledFromDBus()) sendErrorReply(QDBusError::ServiceUnknown, QStringLiteral("this start does not run"));
        return;
    }
    // Answered at once; the link is handled right after, so the later start ends without waiting for it.
    QMetaObject::invokeMethod(
        this,
        [this, link] {
            if (handler_)
                handler_(link);
            else
                pending_ << link;
        },
        Qt::QueuedConnection);
}

}  // namespace vireloom
