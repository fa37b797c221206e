#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <utility>

namespace platform {

// Gives the desktop a tray notice's text so that it shows as written. Qt
// hands notices to the freedesktop notification service while a
// StatusNotifierItem host runs, and that service may read markup in a body
// ("body-markup"); Qt's own balloon shows plain text. How this desktop reads
// them is asked once, without blocking, on first use.
class NoticeText : public QObject
{
    Q_OBJECT
public:
    explicit NoticeText(QObject *parent = nullptr);

    // Calls show with text as the desktop must be given it: at once when that
    // is known, else once the desktop has answered (in the order asked).
    void prepare(const QString &text, std::function<void(const QString &)> show);

private:
    enum class Reading { Unknown, Asking, Plain, Markup };
    void askForHost();
    void askForCapabilities();
    void settle(bool markup);
    QString given(const QString &text) const;

    Reading m_reading = Reading::Unknown;
    QList<std::pair<QString, std::function<void(const QString &)>>> m_waiting;
};

} // namespace platform
