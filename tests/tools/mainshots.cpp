// Pictures of the main window beside the card, from the real program pieces
// on the display: mainshots <folder>. First run, the frame with its More menu,
// and the quick capture, in English and Chinese.

#include "common/pagefixture.h"
#include "common/webenginemain.h"
#include "shell/appbridge.h"
#include "shell/mainwindowview.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QtTest>

namespace {

const QUrl kPage(QStringLiteral("qrc:/web/index.html?surface=main&shell=card"));
QString g_folder;
int g_failures = 0;

void save(const QString &name)
{
    QTest::qWait(600);
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    const QString path = QStringLiteral("%1/%2.png").arg(g_folder, name);
    if (shot.isNull() || !shot.save(path)) {
        qWarning("could not save %s", qPrintable(path));
        ++g_failures;
        return;
    }
    qInfo("%s", qPrintable(path));
}

void shoot(const QString &language)
{
    PageFixture page(language);
    page.launch({}, kPage);
    if (!PageFixture::waitFor([&] {
            return page.eval("!!(window.todoPage && todoPage.book.stateHydrated)") == QJsonValue(true)
                && page.bridge().mainWindow()->opacity() == 1.0;
        })) {
        qWarning("the page did not come up");
        ++g_failures;
        return;
    }
    save(language + "-first-run");
    page.eval("document.getElementById('beginUse').click()");
    page.eval("document.getElementById('moreBtn').click()");
    save(language + "-more-menu");
    page.eval("todoPage.closePop()");
    page.eval("todoPage.openCapture()");
    page.eval(QStringLiteral("(function(){var i=document.getElementById('captureInput');i.value=%1;"
                             "i.dispatchEvent(new Event('input',{bubbles:true}));return 1;})()")
                  .arg(language == QLatin1String("en") ? "'Book the train'" : "'订火车票'"));
    save(language + "-capture");
}

} // namespace

int main(int argc, char **argv)
{
    webenginetest::prepareBeforeApplication();
    QApplication app(argc, argv);
    webenginetest::prepareAfterApplication();
    g_folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("main-shots");
    QDir().mkpath(g_folder);
    shoot(QStringLiteral("en"));
    shoot(QStringLiteral("zh"));
    return g_failures == 0 ? 0 : 1;
}
