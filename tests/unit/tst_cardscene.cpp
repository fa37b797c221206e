// The card scene through the real model: the expanded card's own paths (add,
// tabs, leftovers, done block, forms, toasts, reminder alerts, Escape, keys).

#include "common/cardfixture.h"
#include "common/testdocs.h"
#include "model/overlaycontroller.h"

#include <QJsonArray>
#include <QQuickItem>
#include <QtTest>

class CardSceneTest : public QObject
{
    Q_OBJECT
private slots:
    void addWithEnter();
};

void CardSceneTest::addWithEnter()
{
    CardFixture f;
    QQuickItem *input = f.find("taskInput");
    QVERIFY(input);
    f.click(input);
    f.type("Buy milk");
    f.key(Qt::Key_Return);
    QCOMPARE(f.model().pendingRows().size(), 1);
    QCOMPARE(f.model().pendingRows().first().toMap().value("text").toString(), QString("Buy milk"));
    QCOMPARE(input->property("text").toString(), QString());
}

QTEST_MAIN(CardSceneTest)
#include "tst_cardscene.moc"
