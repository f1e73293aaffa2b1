#include "gui/qt/racinglineview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>

#include "gui/qt/picturepainter.h"

RacingLineView::RacingLineView(Picture picture, std::function<void()> save, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(std::move(picture)) {
    menu = new QMenu(this);
    saveAction = menu->addAction(QStringLiteral("走行ライン画像を保存…"));
    saveAction->setShortcut(QKeySequence::Save);
    saveAction->setShortcutContext(Qt::WindowShortcut);
    addAction(saveAction);
    connect(saveAction, &QAction::triggered, this, std::move(save));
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

void RacingLineView::contextMenuEvent(QContextMenuEvent* event) {
    menu->popup(event->globalPos());
}
