#pragma once

#include "common/testhome.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class AppBridge;
class MainWindowView;
class QObject;

// The real controller with its main window, page host and page bridge on the
// test display, loading the fixture page tests/fixtures/bridgepage.html in
// place of the program's page, on a temporary data.json. The page is reached
// through the real web view: eval() runs a script in it and returns its value.
class PageFixture
{
public:
    explicit PageFixture(const QString &language = QStringLiteral("en"));
    ~PageFixture();

    static QUrl fixturePage();
    // A later start's data.json: one list "work" (the main list) with the task
    // "Existing", the welcome already done.
    static QByteArray laterStart();

    void writeDocument(const QByteArray &bytes);
    // Starts the controller and asks for its main window (hidden); true once
    // the main page has loaded and its bridge is connected on the web channel.
    // afterStart runs as soon as the controller has started, before the main
    // window is asked for.
    bool start(const QByteArray &document = {},
               const std::function<void(AppBridge &)> &afterStart = {});
    // The start alone: the main window exists only once something asks for
    // it. The page may be another one; beforeStart may swap parts of the
    // controller before it starts.
    void launch(const QByteArray &document, const QUrl &page = fixturePage(),
                const std::function<void(AppBridge &)> &afterStart = {},
                const std::function<void(AppBridge &)> &beforeStart = {});
    // Nothing at a later start asks for the main window: this asks for it
    // (hidden) once the start is over.
    bool askForMain();
    bool waitForPage();
    // The program's own page (in place of the fixture page) is running on its
    // document from the native side.
    bool waitForRealPage();
    // Drops the controller (as at the end of the program).
    void stop();

    AppBridge &bridge() const { return *m_bridge; }
    MainWindowView *mainWindow() const;
    QObject *webView() const;

    // The value of a script expression in the page (through JSON; undefined
    // gives an undefined value). A null value when the page gives no answer.
    QJsonValue eval(const QString &expression);
    // The arguments of the receiver calls of that name, in order.
    QJsonArray received(const QString &function);
    // Every document the page gave to saveState, in order.
    QJsonArray sent();

    // data.json after the store's pending write (null object when there is none).
    QJsonObject storedDocument() const;
    QByteArray storedBytes() const;

    static bool waitFor(const std::function<bool()> &condition, int timeoutMs = 20000);

private:
    TestHome m_home;
    std::unique_ptr<AppBridge> m_bridge;
};
