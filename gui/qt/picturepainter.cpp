/*
 * Draws a Picture with QPainter by passing a QtPainter, whose PlainPainter overrides draw
 * rectangles, paths, dots and text, to PaintPlain. PaintPicture maps picture coordinates onto a
 * target rectangle with a translate and a scale, fills the background, and restores the caller's
 * painter state when done. PicturePng draws the same way into an image of the picture's own size
 * and encodes it as PNG bytes. QtPainter keeps the picture's font families and ink colour for
 * every text, and one point list that it reuses for every path piece.
 */
#include "gui/qt/picturepainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>
#include <cmath>

#include "text/error.h"

namespace {

// Builds an opaque QColor from the three channels alone.
QColor ColourOf(Colour c) {
    return QColor(c.r, c.g, c.b);
}

class QtPainter : public PlainPainter {
  public:
    // The families are tried in the picture's order, and the sans-serif hint guides Qt's fallback
    // when none of them is installed.
    QtPainter(QPainter& painter, const Picture& picture) : painter_(painter), ink_(picture.ink) {
        QStringList families;
        for (const std::string& font : picture.fonts)
            families << QString::fromStdString(font);
        font_.setFamilies(families);
        font_.setStyleHint(QFont::SansSerif);
    }

    void Rect(const PictureRect& rect) override {
        // With no stroke there is no outline. A width of 1 is in picture units, so it scales with
        // the painter's transform.
        painter_.setPen(rect.stroke ? QPen(ColourOf(*rect.stroke), 1) : QPen(Qt::NoPen));
        painter_.setBrush(ColourOf(rect.fill));
        painter_.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
    }

    void Path(const PicturePath& path, bool roundEnds) override {
        if (path.stroke) {
            QPen pen(ColourOf(*path.stroke), path.width, Qt::SolidLine,
                     roundEnds ? Qt::RoundCap : Qt::FlatCap,
                     roundEnds ? Qt::RoundJoin : Qt::MiterJoin);
            pen.setMiterLimit(4);  // as in SVG
            if (!path.dash.empty()) {
                // Qt counts dashes in pen widths.
                QList<qreal> dashes;
                for (double d : path.dash)
                    dashes << d / path.width;
                // Dashes and gaps must come in pairs, so an odd list is repeated once, as SVG
                // repeats it: {4,2,1} becomes {4,2,1,4,2,1}.
                if (dashes.size() % 2 != 0) dashes += dashes;
                pen.setDashPattern(dashes);
            }
            painter_.setPen(pen);
        } else {
            painter_.setPen(Qt::NoPen);
        }
        painter_.setBrush(path.fill ? QBrush(ColourOf(*path.fill)) : QBrush(Qt::NoBrush));
        // Each piece on its own: polylines take the painter's fast path.
        // Points that lie within a twentieth of a pixel of the line from the
        // last one drawn to the one after them change no pixel and are left
        // out: joins at each one-pixel step made most of the drawing time.
        for (const auto& piece : path.pieces) {
            if (piece.empty()) continue;
            points_.clear();
            std::size_t from = 0;  // the last point drawn
            points_.append(QPointF(piece.front().x, piece.front().y));
            for (std::size_t i = 1; i < piece.size(); ++i) {
                // The last point is always kept, and filled paths keep every point. Example: for
                // (0,0),(1,0),(2,0),(3,0.01), points 1 and 2 are skipped and the polyline is
                // (0,0),(3,0.01).
                if (i + 1 < piece.size() && !path.fill && OnLine(piece, from, i + 1)) continue;
                points_.append(QPointF(piece[i].x, piece[i].y));
                from = i;
            }
            if (path.fill)
                painter_.drawPolygon(points_.data(), static_cast<int>(points_.size()));
            else
                painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
        }
    }

    // Whether the points between `a` and `b` lie on the line from `a` to `b`
    // to a twentieth of a pixel, between its ends, `b` no more than 16
    // pixels from `a`.
    static bool OnLine(const std::vector<PicturePoint>& piece, std::size_t a, std::size_t b) {
        const double dx = piece[b].x - piece[a].x, dy = piece[b].y - piece[a].y;
        const double squared = dx * dx + dy * dy;
        // !(squared > 0) also rejects a zero-length or NaN span. Spans longer than 16 units (256
        // squared) are never merged.
        if (!(squared > 0) || squared > 16 * 16) return false;
        const double length = std::sqrt(squared);
        for (std::size_t j = a + 1; j < b; ++j) {
            const double px = piece[j].x - piece[a].x, py = piece[j].y - piece[a].y;
            // The dot product lies strictly between 0 and squared only when the point projects
            // between the two ends.
            const double along = px * dx + py * dy;
            // The cross product is the point's distance from the line times its length, so this
            // tests a distance above 0.05. Example: for dx=4, dy=0, the point (2,0.1) gives 0.4 >
            // 0.2, which returns false.
            if (!(along > 0 && along < squared) || std::fabs(dx * py - dy * px) > 0.05 * length)
                return false;
        }
        return true;
    }

    void Dot(const PictureDot& dot) override {
        painter_.setPen(QPen(ColourOf(dot.stroke), dot.strokeWidth));
        painter_.setBrush(ColourOf(dot.fill));
        painter_.drawEllipse(QPointF(dot.centre.x, dot.centre.y), dot.radius, dot.radius);
    }

    void Text(const PictureText& text) override {
        QFont font = font_;
        // The pixel size is rounded but never below 1, so a size of 0.4 draws at 1 pixel.
        font.setPixelSize(std::max(1, qRound(text.size)));
        font.setBold(text.bold);
        painter_.setFont(font);
        painter_.setPen(ColourOf(ink_));
        const QString line =
            QString::fromUtf8(text.text.data(), static_cast<int>(text.text.size()));
        double x = text.x;
        // Middle moves left by half the advance, and any other anchor moves left by all of it.
        // Example: at x=100 with width 40, Middle starts at 80 and the other anchors at 60.
        if (text.anchor != TextAnchor::Start) {
            const double width = QFontMetricsF(font).horizontalAdvance(line);
            x -= text.anchor == TextAnchor::Middle ? width / 2 : width;
        }
        // With a point, drawText places the text's baseline at y.
        painter_.drawText(QPointF(x, text.y), line);
    }

  private:
    QPainter& painter_;
    Colour ink_;
    QFont font_;
    QList<QPointF> points_;  // reused for every piece
};

}  // namespace

void PaintPicture(QPainter& painter, const Picture& picture, const QRectF& target) {
    // A size of zero or less draws nothing and avoids dividing by zero in the scale.
    if (picture.width <= 0 || picture.height <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    // Example: an 800×600 picture in a 400×300 target scales by 0.5 on each axis.
    painter.scale(target.width() / picture.width, target.height() / picture.height);
    painter.fillRect(QRectF(0, 0, picture.width, picture.height), ColourOf(picture.background));
    QtPainter plain(painter, picture);
    PaintPlain(picture, plain);
    painter.restore();
}

std::string PicturePng(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
    // A null image means Qt could not allocate one of this size.
    if (image.isNull()) throw Error("PNG 画像を作れませんでした");
    {
        QPainter painter(&image);
        PaintPicture(painter, picture, QRectF(0, 0, picture.width, picture.height));
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw Error("PNG 画像を作れませんでした");
    return bytes.toStdString();
}
