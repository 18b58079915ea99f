#pragma once

#include "ImageStream.h"

#include <QHeaderView>

#include <map>

// The painted header of the result lists: a light-blue gradient, a white
// splitter at each column's right edge, the sort arrow of the column that
// has one, and "宋体" text. Its height is fixed at 23 pixels.
class CSkinHeaderCtrl : public QHeaderView {
public:
    enum SortArrow { kNoArrow = 0, kArrowUp = 1, kArrowDown = 2 };

    explicit CSkinHeaderCtrl(QWidget* parent = nullptr);

    // Loads the arrows; false when ArrowDown.PNG cannot be read (the up arrow
    // is optional).
    bool LoadSkin();
    // 1 shows the up arrow, 2 the down arrow, anything else none.
    void SetSortArrow(int column, int direction);
    SortArrow ArrowOf(int column) const;

    QSize sizeHint() const override;

    static constexpr int kHeight = 23;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawHeader(QPainter& painter);
    void DrawSection(QPainter& painter, int logical, const QRect& rect);

    ImageStream upArrow_;
    ImageStream downArrow_;
    std::map<int, SortArrow> arrows_;
};
