#include "app/features/entity/view/widgets/session_card_picture.h"

#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>

using namespace zavro;
using namespace zavro::test;

namespace {

/// A file of one colour, as the card's picture or its fallback.
QUrl pictureFile(const QTemporaryDir &dir, const QString &name, Qt::GlobalColor colour)
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    const auto path = dir.filePath(name);
    EXPECT_TRUE(image.save(path));
    return QUrl::fromLocalFile(path);
}

/// The centre of what the item paints now.
QColor paintedCentre(SessionCardPicture &picture)
{
    QImage canvas(int(picture.width()), int(picture.height()), QImage::Format_RGB32);
    canvas.fill(Qt::red);
    QPainter painter(&canvas);
    picture.paint(&painter);
    painter.end();
    return canvas.pixelColor(canvas.width() / 2, canvas.height() / 2);
}

} // namespace

// A session whose picture did not read shows the fallback; once it gets a picture that reads,
// that picture replaces the fallback.
TEST(SessionCardPicture, ANewSourceReplacesTheFallbackShownForAnUnreadableOne)
{
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QQuickWindow window;
    window.resize(40, 40);
    SessionCardPicture picture(window.contentItem());
    picture.setSize(QSizeF(20, 20));
    picture.setFallback(pictureFile(dir, QStringLiteral("fallback.png"), Qt::black));
    picture.setSource(QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.png"))));
    window.show();
    ASSERT_TRUE(runUntil([&] { return paintedCentre(picture) == QColor(Qt::black); }));
    EXPECT_FALSE(picture.failed());

    picture.setSource(pictureFile(dir, QStringLiteral("session.png"), Qt::white));
    EXPECT_TRUE(runUntil([&] { return paintedCentre(picture) == QColor(Qt::white); }))
        << "the fallback stayed: " << paintedCentre(picture).name().toStdString();
}
