/*
 * Every property of the root MPRIS interface is a constant: a fixed identity, no track list, and
 * no URI schemes or MIME types. Raise and Quit accept the call and do nothing, in line with
 * CanRaise and CanQuit being false.
 */
#pragma once
#include <QDBusAbstractAdaptor>
#include <QStringList>

namespace vireloom {

// The org.mpris.MediaPlayer2 interface: who the player is; it can neither be raised nor quit.
class MprisRootAdaptor : public QDBusAbstractAdaptor {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    // The parent is the object the interface is exported on.
    explicit MprisRootAdaptor(QObject* parent) : QDBusAbstractAdaptor(parent) {}
    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    // The name desktops show for this player.
    QString identity() const { return "Vireloom"; }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    void Raise() {}
    void Quit() {}
};

}  // namespace vireloom
