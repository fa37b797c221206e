#pragma once

#include "common/fixturehome.h"

#include <memory>

class AppBridge;
class OverlayController;

// A started application controller with its real store and task model on a
// temporary data.json, with a clock the test sets; headless unless a derived
// fixture asks for the windows.
class ControllerFixture : public FixtureHome
{
public:
    explicit ControllerFixture(const QByteArray &document = {},
                               qint64 nowMs = -1,   // -1: Wednesday 2026-03-11 10:00 local
                               const QString &language = QStringLiteral("en"));
    ~ControllerFixture() override;

    OverlayController &model() const;
    AppBridge &bridge() const { return *m_bridge; }

    QJsonObject doc() const override;                // the controller's current document
    QByteArray fileBytes();                          // data.json after flushing the store
    void restart();                                  // a new controller reading data.json

protected:
    // With surfaces the controller also creates its windows (needs a display).
    ControllerFixture(const QByteArray &document, qint64 nowMs, const QString &language,
                      bool surfaces);

private:
    void startBridge();
    bool m_surfaces = false;
    std::unique_ptr<AppBridge> m_bridge;
};
