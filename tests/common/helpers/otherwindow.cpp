// Another program's ordinary window on the test display, standing for the
// one the user works in:  otherwindow <x> <y> <width> <height>

#include <QGuiApplication>
#include <QPainter>
#include <QRasterWindow>

namespace {

class Plain : public QRasterWindow
{
protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter(this).fillRect(QRect(QPoint(), size()), QColor(70, 90, 160));
    }
};

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 5)
        return 2;
    Plain window;
    window.setTitle(QStringLiteral("other window"));
    window.setGeometry(args.at(1).toInt(), args.at(2).toInt(), args.at(3).toInt(), args.at(4).toInt());
    window.show();
    return app.exec();
}
