// A page asks for an update through the real web channel of the real
// controller, against the local update site: every answer reaches it as one
// JSON text, and this build's installer check refuses the tests' installer.

#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "updatesite.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

namespace {

// The channel delivers an answer as a JSON string value, so its text is parsed here. A value that
// is no string, or a text that holds no object, gives an empty object, and the comparison that
// uses it fails.
QJsonObject parsed(const QJsonValue &argument)
{
    return QJsonDocument::fromJson(argument.toString().toUtf8()).object();
}

} // namespace

class TestUpdatePage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        for (const char *name : {"http_proxy", "https_proxy", "all_proxy", "HTTP_PROXY",
                                 "HTTPS_PROXY", "ALL_PROXY"})
            qunsetenv(name);
    }

    void checkDownloadInstallFromThePage()
    {
        UpdateSite site(QString(), 200000);
        QVERIFY2(site.isRunning(), "the local update site did not start");
        // Set before the page starts, so that start-up already finds the local site's address in
        // the environment.
        qputenv("TESSARY_UPDATE_BASE", site.base().toUtf8());
        PageFixture page;
        QVERIFY(page.start(PageFixture::laterStart()));

        // The trailing true gives the script a plain value as its result, whatever the call itself
        // returns.
        page.eval(QStringLiteral("fixture.call('checkUpdate'), true"));
        QVERIFY(PageFixture::waitFor([&] { return page.received("updateChecked").size() == 1; }));
        const QJsonValue checked = page.received("updateChecked").first();
        QVERIFY(checked.isString());
        QCOMPARE(parsed(checked)["status"].toString(), QStringLiteral("available"));
        QCOMPARE(parsed(checked)["downloadUrl"].toString(), site.release()["url"].toString());

        page.eval(QStringLiteral("fixture.call('downloadUpdate'), true"));
        QVERIFY(PageFixture::waitFor([&] { return page.received("updateDownloaded").size() == 1; }, 60000));
        const qint64 size = site.release()["size"].toInteger();
        // Whole objects are compared, so an extra field in the answer, such as a local path, fails
        // the test just as a missing one does.
        QCOMPARE(parsed(page.received("updateDownloaded").first()),
                 (QJsonObject{{"version", site.release()["version"]}, {"size", size}}));
        QCOMPARE(parsed(page.received("updateProgress").last()),
                 (QJsonObject{{"percent", 100}, {"received", size}, {"total", size}}));

        // The download went through although this build refuses the file: the signature counts
        // only at install, and the refusal reaches the page as updateDownloadFailed with the phase
        // "install".
        page.eval(QStringLiteral("fixture.call('installUpdate'), true"));
        QVERIFY(PageFixture::waitFor([&] { return page.received("updateDownloadFailed").size() == 1; }));
        QCOMPARE(parsed(page.received("updateDownloadFailed").first()),
                 (QJsonObject{{"phase", "install"},
                              {"message", "The installer could not be verified and was deleted. "
                                          "Download it again."}}));
        qunsetenv("TESSARY_UPDATE_BASE");
    }
};

TODO_WEBENGINE_TEST_MAIN(TestUpdatePage)
#include "tst_updatepage.moc"
