#include "PPToolTip.h"

#include "Fonts.h"
#include "ShellOpen.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QBitmap>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kMargin = 12;
constexpr int kCornerRadius = 8;
constexpr int kAnchorWidth = 12;
constexpr int kAnchorHeight = 16;
constexpr int kAnchorOffset = 16;  // from the body's corner to the anchor's pointing side
constexpr int kShadowOffset = 6;
constexpr int kCursorGap = 2;
constexpr int kWidestText = 480;

// A tip's link as the browser gets it. An address without a scheme is a web
// address ("health.sohu.com" opens as http://health.sohu.com); a host with a
// port is not a scheme. ShellOpen refuses every scheme but http and https.
QUrl LinkTarget(QString href)
{
    static const QRegularExpression scheme(
        QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*:(?!\\d+(?:[/?#]|$))"));
    href = href.trimmed();
    if (!scheme.match(href).hasMatch())
        href.prepend(QStringLiteral("http://"));
    return QUrl(href);
}

bool IsModifierKey(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
        return true;
    default:
        return false;
    }
}

// The balloon's outline: the rounded body and its anchor.
QPainterPath BalloonOutline(const BalloonGeometry& balloon)
{
    QPainterPath outline;
    outline.addRoundedRect(QRectF(balloon.body).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                           kCornerRadius);
    QPainterPath anchor;
    anchor.addPolygon(QPolygonF(balloon.anchor).translated(0.5, 0.5));
    anchor.closeSubpath();
    return outline.united(anchor);
}

QRectF ShadowRect(const BalloonGeometry& balloon)
{
    return QRectF(balloon.body).translated(kShadowOffset, kShadowOffset);
}

// Without a compositing window manager a window has no see-through pixels:
// the mask cuts it to the balloon and its shadow, so no black corners are
// left around them.
QBitmap BalloonMask(const BalloonGeometry& balloon)
{
    QBitmap mask(balloon.window.size());
    mask.fill(Qt::color0);
    QPainter painter(&mask);
    painter.setPen(QPen(Qt::color1, 1));
    painter.setBrush(Qt::color1);
    painter.drawPath(BalloonOutline(balloon));
    painter.drawRoundedRect(ShadowRect(balloon), kCornerRadius, kCornerRadius);
    return mask;
}

} // namespace

BalloonGeometry PlaceBalloon(QSize content, QPoint cursor, QRect screen)
{
    const QSize body = content + QSize(2 * kMargin, 2 * kMargin);
    const int width = body.width() + kShadowOffset;
    const bool left = cursor.x() - kAnchorOffset + width > screen.right() + 1;
    const bool below = cursor.y() - kCursorGap - kAnchorHeight - body.height() + 1 < screen.top();

    BalloonGeometry balloon;
    const int apexX = left ? body.width() - 1 - kAnchorOffset : kAnchorOffset;
    const int baseX = left ? apexX - kAnchorWidth : apexX + kAnchorWidth;
    if (below) {
        balloon.body = QRect(QPoint(0, kAnchorHeight), body);
        balloon.anchor << QPoint(apexX, kAnchorHeight) << QPoint(baseX, kAnchorHeight)
                       << QPoint(apexX, 0);
        balloon.window = QRect(cursor.x() - apexX, cursor.y() + kCursorGap, width,
                               kAnchorHeight + body.height() + kShadowOffset);
    } else {
        // The body's shadow falls into the anchor's band.
        balloon.body = QRect(QPoint(0, 0), body);
        const int baseY = body.height() - 1;
        balloon.anchor << QPoint(apexX, baseY) << QPoint(baseX, baseY)
                       << QPoint(apexX, baseY + kAnchorHeight);
        const int height = body.height() + kAnchorHeight;
        balloon.window = QRect(cursor.x() - apexX, cursor.y() - kCursorGap - height + 1, width,
                               height);
    }
    // Wider than the screen even when flipped: keep its left part on it.
    const int leftmost = screen.left();
    const int rightmost = std::max(leftmost, screen.right() + 1 - width);
    balloon.window.moveLeft(std::clamp(balloon.window.left(), leftmost, rightmost));
    return balloon;
}

QVariant CPPToolTip::TipDocument::loadResource(int /*type*/, const QUrl& /*name*/)
{
    return {};
}

CPPToolTip::CPPToolTip(QAbstractItemView* owner)
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      owner_(owner)
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setMouseTracking(true);

    document_.setUndoRedoEnabled(false);
    document_.setDocumentMargin(0);
    document_.setDefaultFont(SongFont());
    QTextOption wrapping = document_.defaultTextOption();
    wrapping.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    document_.setDefaultTextOption(wrapping);

    showTimer_.setSingleShot(true);
    showTimer_.setInterval(kShowDelay);
    connect(&showTimer_, &QTimer::timeout, this,
            [this] { Apply(hover_.RestElapsed(CellUnderCursor())); });
    connect(qApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
                if (state != Qt::ApplicationActive)
                    Apply(hover_.Dismiss());
            });
}

CPPToolTip::~CPPToolTip() = default;

void CPPToolTip::SetTipSource(TipSource source)
{
    source_ = std::move(source);
}

void CPPToolTip::SetShowDelay(std::chrono::milliseconds delay)
{
    showTimer_.setInterval(delay);
}

void CPPToolTip::RelayCellEvent(const QEvent& event)
{
    switch (event.type()) {
    case QEvent::MouseMove: {
        cursor_ = static_cast<const QMouseEvent&>(event).globalPosition().toPoint();
        const auto tipOf = [this](CellTipHover::Cell cell) {
            return source_ ? source_(cell.row, cell.column) : std::wstring();
        };
        Apply(hover_.MouseOnCell(CellAt(owner_->viewport()->mapFromGlobal(cursor_)), tipOf));
        break;
    }
    case QEvent::Leave:
        // Onto the tip, to click its links, the tip stays.
        if (!isVisible() || !geometry().contains(QCursor::pos()))
            Apply(hover_.MouseOffCells());
        break;
    case QEvent::Hide:  // the list went out of sight; its tip is a window of its own
        Apply(hover_.MouseOffCells());
        break;
    case QEvent::KeyPress:
        // A modifier alone is not yet a key: Ctrl+A and Ctrl+C, which the
        // owner keeps, leave the tip where it is.
        if (!IsModifierKey(static_cast<const QKeyEvent&>(event).key()))
            Apply(hover_.Dismiss());
        break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
        Apply(hover_.Dismiss());
        break;
    default:
        break;
    }
}

CellTipHover::Cell CPPToolTip::CellAt(QPoint viewportPos) const
{
    const QModelIndex index = owner_->indexAt(viewportPos);
    if (!index.isValid())
        return {};
    return {index.row(), index.column()};
}

// Asked anew, not taken from the last move: rows may have scrolled or gone
// under a resting mouse since.
CellTipHover::Cell CPPToolTip::CellUnderCursor() const
{
    const QWidget* viewport = owner_->viewport();
    const QPoint pos = viewport->mapFromGlobal(QCursor::pos());
    return viewport->rect().contains(pos) ? CellAt(pos) : CellTipHover::Cell{};
}

void CPPToolTip::Apply(CellTipHover::Step step)
{
    switch (step) {
    case CellTipHover::Step::kKeep:
        break;
    case CellTipHover::Step::kHide:
        showTimer_.stop();
        HideTip();
        break;
    case CellTipHover::Step::kWait:
        HideTip();
        showTimer_.start();
        break;
    case CellTipHover::Step::kShow:
        ShowTip();
        break;
    }
}

void CPPToolTip::ShowTip()
{
    const QScreen* screen = QGuiApplication::screenAt(cursor_);
    if (!screen)
        screen = owner_->screen();
    const QRect area = screen->availableGeometry();

    document_.setHtml(QString::fromStdWString(hover_.Text()));
    document_.setTextWidth(-1);
    const int widest = std::min(kWidestText, area.width() / 2);
    if (document_.idealWidth() > widest)
        document_.setTextWidth(widest);
    const QSizeF text = document_.size();
    const QSize content(int(std::ceil(text.width())), int(std::ceil(text.height())));

    balloon_ = PlaceBalloon(content, cursor_, area);
    setGeometry(balloon_.window);
    setMask(BalloonMask(balloon_));
    show();
    update();
}

void CPPToolTip::HideTip()
{
    if (isVisible())
        hide();
    unsetCursor();
}

QPoint CPPToolTip::DocumentOrigin() const
{
    return balloon_.body.topLeft() + QPoint(kMargin, kMargin);
}

QString CPPToolTip::AnchorAt(QPoint pos) const
{
    return document_.documentLayout()->anchorAt(QPointF(pos - DocumentOrigin()));
}

void CPPToolTip::paintEvent(QPaintEvent* /*event*/)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPalette& palette = QApplication::palette();
    const QColor text = palette.color(QPalette::ToolTipText);

    // A shadow that darkens towards its middle.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 32));
    const QRectF shadow = ShadowRect(balloon_);
    for (qreal inset : {0.0, 1.5, 3.0})
        painter.drawRoundedRect(shadow.adjusted(inset, inset, -inset, -inset), kCornerRadius,
                                kCornerRadius);

    painter.setPen(QPen(text, 1));
    painter.setBrush(palette.color(QPalette::ToolTipBase));
    painter.drawPath(BalloonOutline(balloon_));

    painter.translate(DocumentOrigin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette.setColor(QPalette::Text, text);
    document_.documentLayout()->draw(&painter, context);
}

void CPPToolTip::mouseMoveEvent(QMouseEvent* event)
{
    const bool onLink = !AnchorAt(event->position().toPoint()).isEmpty();
    setCursor(onLink ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CPPToolTip::mousePressEvent(QMouseEvent* event)
{
    const QString link =
        event->button() == Qt::LeftButton ? AnchorAt(event->position().toPoint()) : QString();
    Apply(hover_.Dismiss());
    if (!link.isEmpty())
        ShellOpen(LinkTarget(link));
}

void CPPToolTip::wheelEvent(QWheelEvent* /*event*/)
{
    Apply(hover_.Dismiss());
}

// Back onto the list its moves decide; anywhere else the tip goes.
void CPPToolTip::leaveEvent(QEvent* /*event*/)
{
    const QWidget* viewport = owner_->viewport();
    if (!QRect(viewport->mapToGlobal(QPoint(0, 0)), viewport->size()).contains(QCursor::pos()))
        Apply(hover_.MouseOffCells());
}
