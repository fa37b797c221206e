#pragma once

#include "common/fixturehome.h"
#include "common/recordingcommands.h"
#include "model/documenthost.h"

#include <memory>

class DocumentKeeper;
class OverlayController;
namespace core { class StateStore; }

// The task model over the real document keeper and store on a temporary
// data.json, wired as the application controller wires them, without any
// window: the card's window commands are only recorded.
class ModelFixture : public FixtureHome, private DocumentHost
{
public:
    explicit ModelFixture(const QByteArray &document = {},
                          qint64 nowMs = -1,   // -1: Wednesday 2026-03-11 10:00 local
                          const QString &language = QStringLiteral("en"));
    ~ModelFixture() override;

    OverlayController &model() const { return *m_model; }
    DocumentKeeper &keeper() const { return *m_keeper; }
    core::StateStore *store() const { return m_store.get(); }
    RecordingCommands &commands() { return m_commands; }

    QJsonObject doc() const override;                // the keeper's current document
    QByteArray fileBytes();                          // data.json after flushing the store
    void restart();                                  // a new keeper, store and model reading data.json

private:
    // DocumentHost: the model's road to the keeper.
    QJsonObject currentDocument() const override;
    void acceptFromCard(const QJsonObject &document) override;

    void start();
    void stop();

    RecordingCommands m_commands;   // kept over a restart, like the card's window memory
    std::unique_ptr<DocumentKeeper> m_keeper;
    std::unique_ptr<core::StateStore> m_store;
    std::unique_ptr<OverlayController> m_model;
};
