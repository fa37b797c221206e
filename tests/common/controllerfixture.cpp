/*
 * Holds one AppBridge over the data.json that the base class writes. The base must be built first,
 * since the bridge takes its clock and reads its file. The constructor and restart() share
 * startBridge(), which sets the surface switches before start().
 */
#include "controllerfixture.h"

#include "model/overlaycontroller.h"
#include "shell/appbridge.h"
#include "state/statestore.h"

ControllerFixture::ControllerFixture(const QByteArray &document, qint64 nowMs,
                                     const QString &language)
    : ControllerFixture(document, nowMs, language, false)
{
}

ControllerFixture::ControllerFixture(const QByteArray &document, qint64 nowMs,
                                     const QString &language, bool surfaces)
    : FixtureHome(document, nowMs, language)
    , m_surfaces(surfaces)
{
    startBridge();
}

ControllerFixture::~ControllerFixture()
{
    m_bridge.reset();
}

void ControllerFixture::startBridge()
{
    m_bridge = std::make_unique<AppBridge>(clock());
    m_bridge->setSurfacesEnabled(m_surfaces);
    m_bridge->setMainSurfaceEnabled(false);   // the card's tests need no page
    m_bridge->start();
}

void ControllerFixture::restart()
{
    // The old controller goes first, so that two never work on data.json together.
    m_bridge.reset();
    startBridge();
}

OverlayController &ControllerFixture::model() const
{
    return *m_bridge->model();
}

QJsonObject ControllerFixture::doc() const
{
    return m_bridge->currentDocument();
}

QByteArray ControllerFixture::fileBytes()
{
    m_bridge->store()->flush();
    return dataFileBytes();
}
