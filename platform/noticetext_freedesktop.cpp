/*
 * Learns by asynchronous D-Bus calls whether notice bodies are read as markup, and holds notices
 * back until it knows. The first prepare() starts the chain: is a tray host registered, and if so,
 * does the notification service list body-markup. Both steps end in settle(), which fixes the
 * answer for the life of the object and releases the queue; later notices are shown at once.
 */
#include "noticetext.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QDebug>
#include <QStringList>

namespace platform {

namespace {

// Qt sends notices over D-Bus only while this watcher has a host, to the
// notification service.
const QString kWatcher = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString kNotifications = QStringLiteral("org.freedesktop.Notifications");
// A service started on demand may take a moment; a notice waits no longer.
constexpr int kAnswerMs = 3000;

} // namespace

NoticeText::NoticeText(QObject *parent)
    : QObject(parent)
{
}

void NoticeText::prepare(const QString &text, std::function<void(const QString &)> show)
{
    if (m_reading == Reading::Plain || m_reading == Reading::Markup) {
        show(given(text));
        return;
    }
    // Queued before asking, because without a session bus askForHost() settles before it returns
    // and must find this notice in the queue.
    m_waiting.append({text, std::move(show)});
    if (m_reading == Reading::Unknown)
        askForHost();
}

QString NoticeText::given(const QString &text) const
{
    return m_reading == Reading::Markup ? text.toHtmlEscaped() : text;
}

void NoticeText::askForHost()
{
    m_reading = Reading::Asking;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        settle(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        kWatcher, QStringLiteral("/StatusNotifierWatcher"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << kWatcher << QStringLiteral("IsStatusNotifierHostRegistered");
    // No answer within the timeout arrives as an error, so the queue is released in that case too.
    auto *watch = new QDBusPendingCallWatcher(bus.asyncCall(get, kAnswerMs), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // No host: Qt shows its own balloon, which reads no markup.
        if (reply.isError() || !reply.value().variant().toBool())
            settle(false);
        else
            askForCapabilities();
    });
}

void NoticeText::askForCapabilities()
{
    const QDBusMessage ask = QDBusMessage::createMethodCall(
        kNotifications, QStringLiteral("/org/freedesktop/Notifications"), kNotifications,
        QStringLiteral("GetCapabilities"));
    auto *watch = new QDBusPendingCallWatcher(
        QDBusConnection::sessionBus().asyncCall(ask, kAnswerMs), this);
    connect(watch, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<QStringList> reply = *w;
        settle(!reply.isError() && reply.value().contains(QStringLiteral("body-markup")));
    });
}

void NoticeText::settle(bool markup)
{
    // Set before the queue is run: given() reads it, and a show that calls prepare() again is then
    // served directly.
    m_reading = markup ? Reading::Markup : Reading::Plain;
    qInfo() << "tray notices read as markup:" << markup;
    // Taking the queue out first keeps the loop on a list nothing else changes.
    const auto waiting = std::exchange(m_waiting, {});
    for (const auto &[text, show] : waiting)
        show(given(text));
}

} // namespace platform
