// The yardstick for the main window's benchmark: a bare Qt shaped window of
// the collapsed unit window's size that repaints a small widget once a second.
// With --alpha it has a visual with alpha, as the main window has, so the
// benchmark can tell what that costs by itself.

#include <QApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QWidget>

namespace {

constexpr int kWidth = 537;
constexpr int kHeight = 197;

class Ticker : public QWidget {
public:
    using QWidget::QWidget;
    int ticks = 0;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), ticks % 2 ? QColor(255, 192, 128) : QColor(249, 233, 211));
        painter.drawText(rect(), Qt::AlignCenter, QString::number(ticks));
    }
};

class Window : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(60, 64, 72)); }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Window window;
    window.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    window.setAttribute(Qt::WA_TranslucentBackground, app.arguments().contains(QStringLiteral("--alpha")));
    window.resize(kWidth, kHeight);
    QPainterPath outline;
    outline.addRoundedRect(QRectF(0, 0, kWidth, kHeight), 40, 40);
    window.setMask(QRegion(outline.toFillPolygon().toPolygon()));

    auto* ticker = new Ticker(&window);
    ticker->setGeometry(155, 60, 232, 97);
    QTimer second;
    QObject::connect(&second, &QTimer::timeout, ticker, [ticker] {
        ++ticker->ticks;
        ticker->update();
    });
    second.start(1000);

    window.show();
    return app.exec();
}
