// The QR picture of a sign-in address: its data URL, its size, its quiet zone,
// and every module against the symbol the QR library itself builds for the
// same text.

#include "account/qrimage.h"

#include <QImage>
#include <QTest>

#include <qrcodegen.hpp>

using authcore::qrRenderer;

namespace {

// The picture's geometry: pixels a module, modules of quiet zone on every side.
constexpr int kModulePixels = 6;
constexpr int kQuiet = 4;

const QString kPrefix = QStringLiteral("data:image/png;base64,");

QImage pictureOf(const QString &dataUrl)
{
    if (!dataUrl.startsWith(kPrefix))
        return {};
    return QImage::fromData(QByteArray::fromBase64(dataUrl.mid(kPrefix.size()).toLatin1()), "PNG");
}

qrcodegen::QrCode librarySymbol(const QString &text)
{
    return qrcodegen::QrCode::encodeText(text.toUtf8().constData(), qrcodegen::QrCode::Ecc::MEDIUM);
}

// The one colour of a square of pixels, or -1 when it holds more than one.
int squareColour(const QImage &image, int left, int top, int side)
{
    const QRgb first = image.pixel(left, top);
    for (int y = top; y < top + side; ++y) {
        for (int x = left; x < left + side; ++x) {
            if (image.pixel(x, y) != first)
                return -1;
        }
    }
    return int(first & 0xffffff);
}

}  // namespace

class TestQrImage : public QObject
{
    Q_OBJECT

private slots:
    void drawsTheLibrarysSymbol_data();
    void drawsTheLibrarysSymbol();
    void sameTextSamePicture();
    void noPicture_data();
    void noPicture();
};

void TestQrImage::drawsTheLibrarysSymbol_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("modules");
    QTest::addColumn<int>("side");

    QTest::newRow("short text, version 1") << QStringLiteral("hello") << 21 << 174;
    QTest::newRow("twenty bytes, version 2") << QStringLiteral("https://a.example/q1") << 25 << 198;
    QTest::newRow("sign-in address") << QStringLiteral(
        "https://open.example.com/connect/qrconnect?appid=wx01&redirect_uri=https%3A%2F%2Faccount.example"
        "%2Fwechat%2Foauthcallback&response_type=code&scope=snsapi_login&state=Zk29&self_redirect=true#wechat_redirect")
                                    << 57 << 390;
    QTest::newRow("non-ASCII, as UTF-8") << QStringLiteral("登录 ✓ café") << 25 << 198;
}

void TestQrImage::drawsTheLibrarysSymbol()
{
    QFETCH(QString, text);
    QFETCH(int, modules);
    QFETCH(int, side);

    const qrcodegen::QrCode symbol = librarySymbol(text);
    QCOMPARE(symbol.getSize(), modules);

    const QString url = qrRenderer(text);
    QVERIFY(url.startsWith(kPrefix));
    const QImage image = pictureOf(url);
    QVERIFY(!image.isNull());
    QVERIFY(!image.hasAlphaChannel());
    QCOMPARE(image.size(), QSize(side, side));

    // Every module cell of the picture, quiet zone included, is one colour:
    // black exactly where the library's module is dark.
    const int cells = modules + 2 * kQuiet;
    for (int row = 0; row < cells; ++row) {
        for (int col = 0; col < cells; ++col) {
            const int x = col - kQuiet;
            const int y = row - kQuiet;
            const bool inSymbol = x >= 0 && y >= 0 && x < modules && y < modules;
            const bool dark = inSymbol && symbol.getModule(x, y);
            const int colour = squareColour(image, col * kModulePixels, row * kModulePixels, kModulePixels);
            if (colour != (dark ? 0x000000 : 0xffffff))
                QFAIL(qPrintable(QStringLiteral("cell %1,%2 is %3, want %4").arg(col).arg(row)
                                     .arg(colour, 0, 16).arg(dark ? "black" : "white")));
        }
    }
    // The finder pattern's corner just inside the quiet zone.
    QCOMPARE(image.pixel(24, 24), qRgb(0, 0, 0));
    QCOMPARE(image.pixel(23, 23), qRgb(255, 255, 255));
}

void TestQrImage::sameTextSamePicture()
{
    const QString text = QStringLiteral("https://a.example/q?x=1#f");
    const QString first = qrRenderer(text);
    QVERIFY(!first.isEmpty());
    QCOMPARE(qrRenderer(text), first);
    QVERIFY(qrRenderer(text + QLatin1Char('2')) != first);
}

void TestQrImage::noPicture_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("empty") << QString();
    // 2331 bytes is all a version-40 symbol holds at level M.
    QTest::newRow("longer than any symbol") << QString(1200, QChar(0x00e9));
}

void TestQrImage::noPicture()
{
    QFETCH(QString, text);
    QCOMPARE(qrRenderer(text), QString());
}

QTEST_GUILESS_MAIN(TestQrImage)
#include "tst_qrimage.moc"
