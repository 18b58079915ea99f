#pragma once

#include "CellTipHover.h"

#include <QPolygon>
#include <QRect>
#include <QTextDocument>
#include <QTimer>
#include <QWidget>

#include <chrono>
#include <functional>
#include <string>

class QAbstractItemView;

// Where a balloon goes for a given content size: above the cursor with its
// anchor on the lower edge pointing at it, flipped below and to the left
// where it would leave the screen. A gap of two pixels keeps the cursor off
// the balloon, so the list under it keeps receiving the moves.
struct BalloonGeometry {
    QRect window;     // screen coordinates, the shadow included
    QRect body;       // the rounded rectangle, in window coordinates
    QPolygon anchor;  // base on the body's edge; the last point is the apex
};
BalloonGeometry PlaceBalloon(QSize content, QPoint cursor, QRect screen);

// The cell tip of a result list: a window of its own (it never takes
// activation) that draws a tip's HTML in a balloon. The owner hands it
// every mouse, wheel and key event of its own and of its viewport; the tip
// asks its source for the text of the cell under the mouse, shows it once
// the mouse has rested there, keeps it while the mouse stays on the cell or
// moves onto the tip, and hides it at once on anything else. Links in the
// tip open in the browser when clicked: only http and https, and an
// address without a scheme as http.
class CPPToolTip final : public QWidget {
public:
    using TipSource = std::function<std::wstring(int row, int column)>;
    static constexpr std::chrono::milliseconds kShowDelay{500};

    explicit CPPToolTip(QAbstractItemView* owner);
    ~CPPToolTip() override;

    void SetTipSource(TipSource source);
    void SetShowDelay(std::chrono::milliseconds delay);

    void RelayCellEvent(const QEvent& event);

    // The link under a point of the tip window; empty when there is none.
    QString AnchorAt(QPoint pos) const;
    // The text of the tip last shown, as the user reads it.
    QString PlainText() const { return document_.toPlainText(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    // Never loads an image, style sheet or anything else a tip names.
    class TipDocument final : public QTextDocument {
    protected:
        QVariant loadResource(int type, const QUrl& name) override;
    };

    void Apply(CellTipHover::Step step);
    void ShowTip();
    void HideTip();
    CellTipHover::Cell CellAt(QPoint viewportPos) const;
    CellTipHover::Cell CellUnderCursor() const;
    QPoint DocumentOrigin() const;

    QAbstractItemView* owner_;
    TipSource source_;
    CellTipHover hover_;
    QTimer showTimer_;
    QPoint cursor_;  // the screen position of the last move over the owner
    TipDocument document_;
    BalloonGeometry balloon_;
};
