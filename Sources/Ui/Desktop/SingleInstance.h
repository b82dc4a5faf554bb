#pragma once
#include <QDBusConnection>
#include <QDBusContext>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>

namespace vireloom {

// One running app per data folder. The first start owns a well-known name on the session bus; a
// later start hands its link (or none: "come to the front") to that app and ends. An app lets the
// name go as soon as its main loop has ended, so a start that owns the name while the data folder's
// lock (Io/DataFolderLock) is still held has found an app that is ending, or one in another session
// (on another bus): the lock file says which. Without a session bus, or when the app owning the name
// does not answer, the start goes on alone, and the lock decides whether it may run.
class SingleInstance : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "app.vireloom.Vireloom")
public:
    static constexpr const char* kBaseServiceName = "app.vireloom.Vireloom";
    static constexpr const char* kObjectPath = "/app/vireloom/Vireloom";
    static constexpr const char* kInterface = "app.vireloom.Vireloom";

    enum class Start {
        first,       // this app owns the name and takes the links of later starts
        handedOver,  // another app took the link: this start ends here
        alone,       // no session bus, or the app owning the name did not answer: run on its own
    };

    // `dataFolder` is the folder this start keeps its data in.
    explicit SingleInstance(const QString& dataFolder, QDBusConnection bus = QDBusConnection::sessionBus());
    ~SingleInstance() override;

    // The bus name of the app keeping its data in `dataFolder`: one per folder, however the folder is
    // reached (its path is taken with its symbolic links resolved).
    static QString serviceName(const QString& dataFolder);
    const QString& serviceName() const { return service_; }

    // Owns the name when it is free, else sends `link` to the app that owns it; owns it after all when
    // that app let it go rather than answer (it was ending).
    Start start(const QString& link);
    // Lets the name go (the app is ending, or this start does not run): a later start no longer hands its
    // link here.
    void release();

    // Receives the handed-over links on the main thread, in order; links that came before it was set
    // are passed on when it is set.
    void setLinkHandler(std::function<void(const QString& link)> handler);

public slots:
    // Called over the bus by a later start: its link, or an empty text when it had none. Refused once the
    // name is let go (a call that came before): the later start then owns the name itself.
    Q_SCRIPTABLE void Open(const QString& link);

private:
    // Owns the name when it is free; whether it does now.
    bool own();

    QDBusConnection bus_;
    QString service_;
    bool owned_ = false;
    std::function<void(const QString&)> handler_;
    QStringList pending_;
};

}  // namespace vireloom
