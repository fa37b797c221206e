/*
 * Runs a test class that holds no test functions.
 */
#include <QtTest>
class TestWebBridge : public QObject
{
    Q_OBJECT
};
QTEST_GUILESS_MAIN(TestWebBridge)
#include "tst_webbridge.moc"
