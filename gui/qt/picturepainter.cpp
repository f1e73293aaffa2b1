#include "gui/qt/picturepainter.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>

#include "text/error.h"

namespace {

QColor ColourOf(Colour c) {
    return QColor(c.r, c.g, c.b);
}

class QtPainter : public PlainPainter {
  public:
    QtPainter(QPainter& painter, const Picture& picture) : painter_(painter), ink_(picture.ink) {
        QStringList families;
        for (const std::string& font : picture.fonts)
            families << QString::fromStdString(font);
        font_.setFamilies(families);
        font_.setStyleHint(QFont::SansSerif);
    }

    void Rect(const PictureRect& rect) override {
        painter_.setPen(rect.stroke ? QPen(ColourOf(*rect.stroke), 1) : QPen(Qt::NoPen));
        painter_.setBrush(ColourOf(rect.fill));
        painter_.drawRect(QRectF(rect.x, rect.y, rect.width, rect.height));
    }

    void Path(const PicturePath& path, bool roundEnds) override {
        if (path.stroke) {
            // Round joins, stroked at every one-pixel step of a lap, took
            // two fifths of the preview's time; between steps that turn by
            // a few degrees a bevelled join covers the same pixels.
            QPen pen(ColourOf(*path.stroke), path.width, Qt::SolidLine,
                     roundEnds ? Qt::RoundCap : Qt::FlatCap,
                     roundEnds ? Qt::BevelJoin : Qt::MiterJoin);
            pen.setMiterLimit(4);  // as in SVG
            if (!path.dash.empty()) {
                // Qt counts dashes in pen widths.
                QList<qreal> dashes;
                for (double d : path.dash)
                    dashes << d / path.width;
                if (dashes.size() % 2 != 0) dashes += dashes;
                pen.setDashPattern(dashes);
            }
            painter_.setPen(pen);
        } else {
            painter_.setPen(Qt::NoPen);
        }
        painter_.setBrush(path.fill ? QBrush(ColourOf(*path.fill)) : QBrush(Qt::NoBrush));
        // Each piece on its own: polylines take the painter's fast path.
        for (const auto& piece : path.pieces) {
            if (piece.empty()) continue;
            points_.resize(static_cast<qsizetype>(piece.size()));
            for (std::size_t i = 0; i < piece.size(); ++i)
                points_[static_cast<qsizetype>(i)] = QPointF(piece[i].x, piece[i].y);
            if (path.fill)
                painter_.drawPolygon(points_.data(), static_cast<int>(points_.size()));
            else
                painter_.drawPolyline(points_.data(), static_cast<int>(points_.size()));
        }
    }

    void Dot(const PictureDot& dot) override {
        painter_.setPen(QPen(ColourOf(dot.stroke), dot.strokeWidth));
        painter_.setBrush(ColourOf(dot.fill));
        painter_.drawEllipse(QPointF(dot.centre.x, dot.centre.y), dot.radius, dot.radius);
    }

    void Text(const PictureText& text) override {
        QFont font = font_;
        font.setPixelSize(std::max(1, qRound(text.size)));
        font.setBold(text.bold);
        painter_.setFont(font);
        painter_.setPen(ColourOf(ink_));
        const QString line =
            QString::fromUtf8(text.text.data(), static_cast<int>(text.text.size()));
        double x = text.x;
        if (text.anchor != TextAnchor::Start) {
            const double width = QFontMetricsF(font).horizontalAdvance(line);
            x -= text.anchor == TextAnchor::Middle ? width / 2 : width;
        }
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
    if (picture.width <= 0 || picture.height <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.translate(target.topLeft());
    painter.scale(target.width() / picture.width, target.height() / picture.height);
    painter.fillRect(QRectF(0, 0, picture.width, picture.height), ColourOf(picture.background));
    QtPainter plain(painter, picture);
    PaintPlain(picture, plain);
    painter.restore();
}

std::string PicturePng(const Picture& picture) {
    QImage image(picture.width, picture.height, QImage::Format_RGB32);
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
