// The racing line picture, or a lap comparison with its controls, in a
// window of its own: drawn from the same picture that is saved, kept in proportion as the window is
// resized, closed with Escape, its picture saved from its menu (right click) or Ctrl+S.
#pragma once

#include <QMenu>
#include <QWidget>
#include <functional>

#include "export/picture.h"

class RacingLineView : public QWidget {
  public:
    // `save` saves the picture shown; the main window runs it.
    RacingLineView(Picture picture, std::function<void()> save, QWidget* parent = nullptr);

    // Shows another racing line in place of what is shown.
    void SetPicture(Picture picture);
    // Shows a lap comparison with its controls above it (the view owns
    // them), or a new picture of the comparison shown.
    void SetComparison(Picture picture, QWidget* bar);
    void SetComparisonPicture(Picture picture);
    // The controls of the comparison shown; null for a racing line.
    QWidget* Bar() const { return bar_; }
    const Picture& Shown() const { return picture_; }

    // Where the picture is drawn: the largest rectangle of its proportions
    // that the window holds, centred.
    QRectF PictureRect() const;

    QMenu* menu;
    QAction* saveAction;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void ShowBar(QWidget* bar);

    Picture picture_;
    QWidget* bar_ = nullptr;
};
