#pragma once

#include <QWidget>

namespace rastrel {

// A rectangle outline with an optional hatch fill, drawn over whatever lies below it; the whole
// rectangle takes pointer events, hatched or not.
class RectangleShape : public QWidget
{
    Q_OBJECT

public:
    explicit RectangleShape(QWidget *parent = nullptr);

    void setPen(const QColor &color, Qt::PenStyle style, int width);
    QColor penColor() const { return m_penColor; }
    // Qt::NoBrush for none, or a hatch pattern drawn in the brush colour.
    void setBrushStyle(Qt::BrushStyle style);
    Qt::BrushStyle brushStyle() const { return m_brushStyle; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_penColor = Qt::black;
    Qt::PenStyle m_penStyle = Qt::SolidLine;
    int m_penWidth = 1;
    Qt::BrushStyle m_brushStyle = Qt::NoBrush;
};

} // namespace rastrel
