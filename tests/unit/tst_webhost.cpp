/*
 * Runs a class without test functions under the WebEngine main.
 */
#include "common/webenginemain.h"
class TestWebHost : public QObject
{
    Q_OBJECT
};
TODO_WEBENGINE_TEST_MAIN(TestWebHost)
#include "tst_webhost.moc"
