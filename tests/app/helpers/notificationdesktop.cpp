// A desktop's notification side on the session bus: a StatusNotifierItem
// host (so Qt's tray icon talks D-Bus) and a freedesktop notification
// service.
//
// notificationdesktop [--markup]
//
// Its capabilities are "body", and "body-markup" with --markup. Prints
// "ready" once both names are held, then one JSON line {"summary", "body"}
// per notice.

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include <cstdio>

// Answers D-Bus calls as a tray watcher and as a notification service, and turns each Notify call
// into one JSON line on stdout. main() exports both objects before it claims their bus names, so a
// client that sees a name also finds the object behind it. The word "ready" is printed only after
// all four registrations succeed, and from then on the event loop serves the calls.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)
public:
    bool hostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }
public slots:
    void RegisterStatusNotifierItem(const QString &service) { m_items << service; }
    void RegisterStatusNotifierHost(const QString &) {}

private:
    QStringList m_items;
};

class Notifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit Notifications(bool markup) : m_markup(markup) {}
public slots:
    // Clients ask this to decide whether a body may carry markup, so the --markup switch changes
    // what they send to Notify().
    QStringList GetCapabilities() const
    {
        return m_markup ? QStringList{"body", "body-markup"} : QStringList{"body"};
    }
    uint Notify(const QString &, uint, const QString &, const QString &summary,
                const QString &body, const QStringList &, const QVariantMap &, int)
    {
        const QJsonObject notice{{"summary", summary}, {"body", body}};
        std::printf("%s\n", QJsonDocument(notice).toJson(QJsonDocument::Compact).constData());
        // Stdout to a pipe is buffered in blocks; without the flush a waiting reader would not see
        // the notice.
        std::fflush(stdout);
        // Counts up before returning, so the first id is 1: zero is not a valid notification id.
        return ++m_last;
    }
    void CloseNotification(uint) {}
    // Qt D-Bus sends the return value first and then the non-const reference parameters as further
    // results, which gives the four texts in order.
    QString GetServerInformation(QString &vendor, QString &version, QString &spec) const
    {
        vendor = QStringLiteral("tests");
        version = QStringLiteral("1");
        spec = QStringLiteral("1.2");
        return QStringLiteral("notificationdesktop");
    }

private:
    bool m_markup;
    uint m_last = 0;
};

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const bool markup = app.arguments().contains(QStringLiteral("--markup"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    Watcher watcher;
    Notifications notifications(markup);
    const auto all = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties;
    // Stops at the first failure, for example when another process already owns a name, and exits
    // with 1 without printing "ready".
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, all)
        || !bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &notifications, all)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))
        || !bus.registerService(QStringLiteral("org.freedesktop.Notifications")))
        return 1;
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#include "notificationdesktop.moc"
