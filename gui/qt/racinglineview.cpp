#include "gui/qt/racinglineview.h"

#include <QKeyEvent>
#include <QPainter>

#include "gui/qt/picturepainter.h"

RacingLineView::RacingLineView(Picture picture, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(std::move(picture)) {
    setWindowTitle(QStringLiteral("走行ライン"));
    setAttribute(Qt::WA_DeleteOnClose);
    resize(QSize(picture_.width, picture_.height) * 0.75);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void RacingLineView::SetPicture(Picture picture) {
    picture_ = std::move(picture);
    update();
}

QRectF RacingLineView::PictureRect() const {
    const QSizeF picture(picture_.width, picture_.height);
    if (picture.isEmpty()) return rect();
    const QSizeF fitted = picture.scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - fitted.width()) / 2, (height() - fitted.height()) / 2),
                  fitted);
}

void RacingLineView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    PaintPicture(painter, picture_, PictureRect());
}

void RacingLineView::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}
