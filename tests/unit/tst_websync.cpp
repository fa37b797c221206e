/*
 * Starts a page on a document with one empty list and checks that the start succeeds.
 */
#include "common/logcapture.h"
#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "shell/appbridge.h"

#include <QtTest>

class TestWebSync : public QObject
{
    Q_OBJECT
private slots:
    void smoke()
    {
        LogCapture log;
        PageFixture page;
        const bool ok = page.start(R"({"lists":{"work":{"name":"Work","tasks":[]}}})");
        // Printed before the check, so a failed start still shows its log.
        for (const QString &l : log.lines()) fprintf(stderr, "LOG %s\n", qPrintable(l.left(300)));
        QVERIFY(ok);
        qDebug() << page.received("stateLoaded");
        qDebug().noquote() << log.lines().join('\n');
    }
};

TODO_WEBENGINE_TEST_MAIN(TestWebSync)
#include "tst_websync.moc"
