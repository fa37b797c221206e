#include "pagepush.h"

#include "model/jsonshare.h"
#include "webbridge.h"

#include <QJsonDocument>
#include <QtConcurrent>

#include <utility>

namespace {

QString applyStateScript(const QJsonObject &document)
{
    return WebBridge::applyStateScript(
        QString::fromUtf8(QJsonDocument(document).toJson(QJsonDocument::Compact)));
}

} // namespace

PagePush::PagePush(Document document, Send send, QObject *parent)
    : QObject(parent)
    , m_document(std::move(document))
    , m_send(std::move(send))
    , m_frameTimer(this)
{
    m_frameTimer.setObjectName(QStringLiteral("pagePushTimer"));
    m_frameTimer.setSingleShot(true);
    m_frameTimer.setInterval(kHiddenMs);   // a page starts hidden
    connect(&m_frameTimer, &QTimer::timeout, this, &PagePush::onFrame);
    m_maker.setMaxThreadCount(1);
    connect(&m_making, &QFutureWatcher<QString>::finished, this, &PagePush::onMade);
}

PagePush::~PagePush()
{
    m_making.disconnect(this);
    m_maker.waitForDone();
}

void PagePush::schedule()
{
    m_owed = true;
    if (!m_making.isRunning() && !m_frameTimer.isActive())
        m_frameTimer.start();
}

void PagePush::cancel()
{
    m_owed = false;
    m_frameTimer.stop();
    if (m_making.isRunning())
        m_dropMade = true;
}

bool PagePush::isPending() const
{
    return m_owed || m_making.isRunning();
}

void PagePush::setPageShown(bool shown)
{
    // A push waiting on hiding waits the longer time from now.
    m_frameTimer.setInterval(shown ? kFrameMs : kHiddenMs);
    if (shown && isPending())
        pushNow();
}

// A script being made is dropped: the one sent here is at least as new.
void PagePush::pushNow()
{
    cancel();
    m_send(applyStateScript(m_document()));
}

void PagePush::onFrame()
{
    if (!m_owed || m_making.isRunning())
        return;
    m_owed = false;
    m_dropMade = false;
    m_taken = m_document();
    // The worker only reads its copy; the interface thread's next change detaches from it.
    m_making.setFuture(QtConcurrent::run(&m_maker, &applyStateScript, m_taken));
}

// A script of a document changed meanwhile is not sent: a change the page is
// owed has scheduled the latest for the next frame; the page's own needs none.
void PagePush::onMade()
{
    const QString script = m_making.result();
    const bool current = jsonshare::sameData(m_taken, m_document());
    m_taken = QJsonObject();
    if (!std::exchange(m_dropMade, false) && current)
        m_send(script);
    if (m_owed)
        m_frameTimer.start();
}
