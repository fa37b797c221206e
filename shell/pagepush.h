#pragma once

#include <QFutureWatcher>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QThreadPool>
#include <QTimer>

#include <functional>

// The document's road to one page: the latest document, at most once a frame
// while the page is shown and once a second while it is hidden, its script made
// on a worker thread so that the interface thread only hands the finished
// script to the page.
class PagePush : public QObject
{
    Q_OBJECT
public:
    using Document = std::function<QJsonObject()>;          // the current document
    using Send = std::function<void(const QString &script)>; // runs the script in the page

    PagePush(Document document, Send send, QObject *parent = nullptr);
    ~PagePush() override;   // waits for a script being made

    // The page is owed the current document: it goes at the next frame.
    void schedule();
    // The page has the current document (it has just loaded) or is gone:
    // nothing is owed and a script being made is not sent.
    void cancel();
    // A push is owed or being made.
    bool isPending() const;
    // A page being shown gets what it is owed at once, made here, so that it
    // appears with the current document.
    void setPageShown(bool shown);

    static constexpr int kFrameMs = 16;
    static constexpr int kHiddenMs = 1000;

private:
    void onFrame();
    void onMade();
    void pushNow();

    const Document m_document;
    const Send m_send;
    QTimer m_frameTimer;
    QThreadPool m_maker;   // one thread
    QFutureWatcher<QString> m_making;
    QJsonObject m_taken;   // the document whose script is being made
    bool m_owed = false;
    bool m_dropMade = false;
};
