/*
 * Builds the keeper, the store and the model on the fixture's data directory, and can tear them
 * down and build them again within one test. The fixture is itself the model's DocumentHost and
 * passes reads and edits on to the keeper, so the model and doc() see the same document.
 */
#include "modelfixture.h"

#include "app/settings.h"
#include "model/overlaycontroller.h"
#include "platform/autostart.h"
#include "shell/documentkeeper.h"
#include "state/statestore.h"

#include <QJsonDocument>

ModelFixture::ModelFixture(const QByteArray &document, qint64 nowMs, const QString &language)
    : FixtureHome(document, nowMs, language)
{
    start();
}

ModelFixture::~ModelFixture()
{
    stop();
}

// As the controller starts: the keeper, its store, the document as read, then
// the model over it; the model reloads after every change but its own.
void ModelFixture::start()
{
    DocumentKeeper::NativeSide native;
    native.autoStartRegistered = [] { return platform::autostartRegistered(appRegistryName()); };
    // The card's window as a first start has it.
    native.window = [] { return DocumentKeeper::WindowFacts{"expanded", "top", true, 96}; };
    native.nativeState = [] { return QJsonObject(); };
    m_keeper = std::make_unique<DocumentKeeper>(std::move(native));
    QObject::connect(m_keeper.get(), &DocumentKeeper::changed, m_keeper.get(),
                     [this](DocumentKeeper::Origin origin) {
                         // m_model is still empty while start() loads the keeper, so a change
                         // announced then is passed over.
                         if (m_model && DocumentKeeper::reloadsModel(origin))
                             m_model->load(m_keeper->document());
                     });

    m_store = std::make_unique<core::StateStore>(dataDir(), clock());
    m_keeper->setStore(m_store.get());
    const core::LoadResult loaded = m_store->load();
    m_keeper->load(QJsonDocument::fromJson(loaded.bytes), loaded.bytes);

    // DocumentHost is a private base, so the conversion has to happen here in a member;
    // make_unique could not do it.
    DocumentHost &host = *this;
    m_model = std::make_unique<OverlayController>(host, &m_commands, clock(),
                                                  appLanguage() == QLatin1String("en"));
}

void ModelFixture::stop()
{
    // Flushed first, so that a restart reads the latest document from data.json. The model goes
    // before the keeper, which it reaches through this object.
    m_store->flush();
    m_model.reset();
    m_store.reset();
    m_keeper.reset();
}

void ModelFixture::restart()
{
    stop();
    start();
}

QJsonObject ModelFixture::currentDocument() const
{
    return m_keeper->document();
}

void ModelFixture::acceptFromCard(const QJsonObject &document)
{
    m_keeper->acceptFromCard(document);
}

QJsonObject ModelFixture::doc() const
{
    return m_keeper->document();
}

QByteArray ModelFixture::fileBytes()
{
    m_store->flush();
    return dataFileBytes();
}
