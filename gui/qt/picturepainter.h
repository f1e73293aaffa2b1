// A picture drawn with QPainter: the preview and the PNG.
#pragma once

#include <QPainter>
#include <QRectF>
#include <string>

#include "export/picture.h"

// Draws the picture scaled into `target` (which should have its proportions).
void PaintPicture(QPainter& painter, const Picture& picture, const QRectF& target);

// The picture as PNG bytes at its own size.
std::string PicturePng(const Picture& picture);
