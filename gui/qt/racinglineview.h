// The racing line picture in a window of its own: drawn from the same
// picture that is saved, kept in proportion as the window is resized, closed
// with Escape.
#pragma once

#include <QWidget>

#include "export/picture.h"

class RacingLineView : public QWidget {
  public:
    explicit RacingLineView(Picture picture, QWidget* parent = nullptr);

    // Shows another picture in place of the one shown.
    void SetPicture(Picture picture);
    const Picture& Shown() const { return picture_; }

    // Where the picture is drawn: the largest rectangle of its proportions
    // that the window holds, centred.
    QRectF PictureRect() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

  private:
    Picture picture_;
};
