/*
 * Shows a Picture in a window of its own: a racing line, or a lap comparison with a bar of
 * controls across the top. The Set methods replace the picture and schedule a repaint, and ShowBar
 * swaps the bar, the title and the save action's text. paintEvent draws through PaintPicture into
 * PictureRect, which sits below the bar. The save action, in the context menu and as a window
 * shortcut, runs the callback it was given.
 */
#include "gui/qt/racinglineview.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QPainter>
#include <algorithm>

#include "gui/qt/picturepainter.h"

// The Qt::Window flag makes this a top-level window even when it has a parent.
RacingLineView::RacingLineView(Picture picture, std::function<void()> save, QWidget* parent)
    : QWidget(parent, Qt::Window), picture_(std::move(picture)) {
    menu = new QMenu(this);
    saveAction = menu->addAction(QStringLiteral("走行ライン画像を保存…"));
    saveAction->setShortcut(QKeySequence::Save);
    // Added to the widget with window context, so Ctrl+S works whenever the window is active, not
    // only while the menu is open.
    saveAction->setShortcutContext(Qt::WindowShortcut);
    addAction(saveAction);
    connect(saveAction, &QAction::triggered, this, std::move(save));
    setWindowTitle(QStringLiteral("走行ライン"));
    // Closing the window, Escape included, deletes it.
    setAttribute(Qt::WA_DeleteOnClose);
    // The window opens at three quarters of the picture's size: 800×600 gives 600×450.
    resize(QSize(picture_.width, picture_.height) * 0.75);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setAutoFillBackground(true);
}

void RacingLineView::SetPicture(Picture picture) {
    // Drops any comparison bar and sets the racing-line title.
    ShowBar(nullptr);
    picture_ = std::move(picture);
    update();
}

void RacingLineView::SetComparison(Picture picture, QWidget* bar) {
    ShowBar(bar);
    picture_ = std::move(picture);
    update();
}

void RacingLineView::SetComparisonPicture(Picture picture) {
    picture_ = std::move(picture);
    update();
}

void RacingLineView::ShowBar(QWidget* bar) {
    // The old bar is deleted only once control returns to the event loop, so a call made from its
    // own handlers does not delete it under itself.
    if (bar_ != nullptr) bar_->deleteLater();
    bar_ = bar;
    const bool comparing = bar_ != nullptr;
    setWindowTitle(comparing ? QStringLiteral("ラップ比較") : QStringLiteral("走行ライン"));
    saveAction->setText(comparing ? QStringLiteral("ラップ比較を保存…")
                                  : QStringLiteral("走行ライン画像を保存…"));
    if (comparing) {
        bar_->setParent(this);
        bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
        bar_->show();
    }
}

void RacingLineView::resizeEvent(QResizeEvent* event) {
    if (bar_ != nullptr) bar_->setGeometry(0, 0, width(), bar_->sizeHint().height());
    QWidget::resizeEvent(event);
}

QRectF RacingLineView::PictureRect() const {
    const QSizeF picture(picture_.width, picture_.height);
    // Below the comparison's controls.
    const double top = bar_ != nullptr ? bar_->sizeHint().height() : 0;
    // The room is never negative, even when the bar is taller than the window.
    const QSizeF room(width(), std::max(0.0, height() - top));
    if (picture.isEmpty()) return QRectF(QPointF(0, top), room);
    // Example: an 800×600 picture in a 1000×500 room fits at about 666.7×500, centred at x ≈
    // 166.7.
    const QSizeF fitted = picture.scaled(room, Qt::KeepAspectRatio);
    return QRectF(
        QPointF((room.width() - fitted.width()) / 2, top + (room.height() - fitted.height()) / 2),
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
