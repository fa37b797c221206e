#include "modelfixture.h"

#include "app/settings.h"
#include "localclock.h"
#include "testfiles.h"
#include "model/documentrules.h"
#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "state/statestore.h"

ModelFixture::ModelFixture(const QByteArray &document, qint64 nowMs, const QString &language)
    : ModelFixture(document, nowMs, language, false)
{
}

ModelFixture::ModelFixture(const QByteArray &document, qint64 nowMs, const QString &language,
                           bool surfaces)
    : m_clock(nowMs >= 0 ? nowMs : localMs(2026, 3, 11, 10, 0))
    , m_surfaces(surfaces)
{
    qputenv("TESSARY_LANG", language.toUtf8());
    resetSettingsCache();
    if (!document.isEmpty())
        writeFile(dataDir() + "/data.json", document);
    startBridge();
}

ModelFixture::~ModelFixture()
{
    m_bridge.reset();
    qunsetenv("TESSARY_LANG");
    resetSettingsCache();
}

void ModelFixture::startBridge()
{
    m_bridge = std::make_unique<AppBridge>(m_clock);
    m_bridge->setSurfacesEnabled(m_surfaces);
    m_bridge->setMainSurfaceEnabled(false);   // the card's tests need no page
    m_bridge->start();
}

void ModelFixture::restart()
{
    m_bridge.reset();
    startBridge();
}

OverlayController &ModelFixture::model() const
{
    return *m_bridge->model();
}

QJsonObject ModelFixture::doc() const
{
    return m_bridge->currentDocument();
}

QJsonObject ModelFixture::task(const QString &id) const
{
    return docrules::findTask(doc(), id).task;
}

QJsonObject ModelFixture::list(const QString &key) const
{
    return docrules::lists(doc()).value(key).toObject();
}

QByteArray ModelFixture::fileBytes()
{
    m_bridge->store()->flush();
    return readAll(dataDir() + "/data.json");
}

qint64 ModelFixture::localMs(int year, int month, int day, int hour, int minute, int second,
                             int ms)
{
    return localclock::ms(year, month, day, hour, minute, second, ms);
}

void ModelFixture::useTimeZone(const char *zone)
{
    localclock::useZone(zone);
}
