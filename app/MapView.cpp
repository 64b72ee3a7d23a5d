/*
 * Shows surveyed points on a canvas that can be panned and zoomed, under a small bar of controls.
 * MapView pulls text and instrument from its source callback only while visible: MarkStale sets a
 * flag, and the timer or the next showEvent answers it with Reload. Reload parses the text and
 * hands points or a message to MapCanvas, which keeps the points in its MapScene and paints from
 * the scene's frame. Wheel and drag change the scene's viewport and clear m_fitted, which decides
 * whether a resize fits the view again.
 */
#include "MapView.h"

#include <QCheckBox>
#include <QElapsedTimer>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>
#include <QPushButton>
#include <QScopeGuard>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <exception>

#include "NumberText.h"
#include "TextArea.h"

namespace {

// How near the pointer must come to a point, pixels, to show its fields.
constexpr double kHoverRadius = 6;
// The least time between two readings of changing lines, milliseconds.
constexpr int kMinReloadInterval = 200;
// One wheel notch (120 eighths of a degree) zooms by this much.
constexpr double kZoomPerNotch = 1.25;

const QColor kBackground(Qt::white);
// fromRgb ignores the alpha byte, so the marks are opaque whatever that byte holds.
const QColor kMarkColour = QColor::fromRgb(MapCanvas::kMarkRgb);
const QColor kNameColour(0x20, 0x20, 0x20);
const QColor kNameVeil(255, 255, 255, 190);

// Names and texts as the text areas show 8-bit text.
QString Text(std::string_view bytes) { return BytesToAreaText(bytes); }

}  // namespace

MapView::MapView(QWidget* parent) : QWidget(parent) {
    FitButton = new QPushButton(QStringLiteral("Fit all"), this);
    // In a dialog an auto-default button would take the Enter key.
    FitButton->setAutoDefault(false);
    SwapAxesBox = new QCheckBox(QStringLiteral("X north, Y east"), this);
    PointerLabel = new QLabel(this);
    PointerLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Canvas = new MapCanvas(this);
    Canvas->OnPointer = [this](const QString& text) { PointerLabel->setText(text); };

    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(2, 2, 2, 2);
    bar->addWidget(FitButton);
    bar->addWidget(SwapAxesBox);
    // The stretch gives the label all the spare width, so its changing text does not move the
    // controls.
    bar->addWidget(PointerLabel, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(bar);
    layout->addWidget(Canvas, 1);

    // Typing or a receive changes the lines many times a second: the points
    // are read at most once per interval, so a receive watched on the map
    // shows its points as they come without holding the window.
    m_reloadTimer = new QTimer(this);
    m_reloadTimer->setSingleShot(true);
    m_reloadTimer->setInterval(kMinReloadInterval);
    connect(m_reloadTimer, &QTimer::timeout, this, [this] {
        // If the map was hidden while the timer ran, the flag stays set and the next showEvent
        // does the reading.
        if (m_stale && isVisible()) Reload();
    });
    connect(FitButton, &QPushButton::clicked, Canvas, &MapCanvas::Fit);
    connect(SwapAxesBox, &QCheckBox::toggled, Canvas, &MapCanvas::SetSwapAxes);
}

MapView::~MapView() = default;

void MapView::SetSource(std::function<MapSource()> source) {
    m_source = std::move(source);
    MarkStale();
}

void MapView::MarkStale() {
    m_stale = true;
    // A running timer is left alone. With a 200 ms interval, changes at 0, 50 and 150 ms give one
    // reading at 200 ms; restarting it would put the reading off for as long as changes keep
    // coming.
    if (isVisible() && !m_reloadTimer->isActive()) m_reloadTimer->start();
}

void MapView::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Both branches end in a fit, Reload through SetPoints, so a pan or zoom made before the map
    // was hidden is dropped.
    if (m_stale)
        Reload();
    else
        Canvas->Fit();
}

void MapView::Reload() {
    // Cleared before the source is called, so a MarkStale during the reading is not lost. A source
    // that throws is not asked again until the next MarkStale.
    m_stale = false;
    m_reloadTimer->stop();
    QElapsedTimer cost;
    cost.start();
    // At 100,000 lines a reading takes a good part of a second: the next
    // waits five times as long, leaving the window most of its time.
    auto wait = qScopeGuard([&] {
        // Runs on both ways out, the early return included. A reading of 300 ms sets a wait of
        // 1500 ms; one of 30 ms would give 150, so the minimum of 200 holds.
        m_reloadTimer->setInterval(
            std::max(kMinReloadInterval, static_cast<int>(5 * cost.elapsed())));
    });
    // Declared outside the try because the handler needs its Kind, which is still the default when
    // the source throws.
    MapSource source;
    try {
        if (m_source) source = m_source();
    } catch (const std::exception& e) {
        Canvas->SetPoints({}, source.Kind, QString::fromUtf8(e.what()));
        return;
    }
    MapPoints points = LoadMapPoints(source.Text, source.Kind, LocaleDecimalSeparator());
    // The message must be made before the points are moved away on the next line.
    const QString message = points.empty() ? Text(NoPointsMessage(source.Kind)) : QString();
    Canvas->SetPoints(std::move(points), source.Kind, message);
}

MapCanvas::MapCanvas(QWidget* parent) : QWidget(parent) {
    // Without tracking, move events come only while a button is held, and the coordinates would
    // stand still.
    setMouseTracking(true);
    // Qt no longer clears the background before painting, so paintEvent must fill the whole widget
    // itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(64, 64);
    m_scene =
        std::make_unique<MapScene>(LabelStyle{}, MeasureText{}, LocaleDecimalSeparator(), true);
    UseFont();
}

// Needs m_scene to exist. The lambda keeps its own copy of the metrics, so this must run again
// when the font changes. It measures names through the same Text conversion that paintEvent draws
// with, so the widths agree with what is drawn.
void MapCanvas::UseFont() {
    const QFontMetricsF metrics(font());
    m_scene->SetLabelStyle(
        LabelStyle{metrics.height(), metrics.ascent(), 5},
        [metrics](std::string_view text) { return metrics.horizontalAdvance(Text(text)); });
}

void MapCanvas::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) UseFont();
    QWidget::changeEvent(event);
}

void MapCanvas::SetPoints(MapPoints points, InstrumentKind kind, const QString& message) {
    m_kind = kind;
    m_message = message;
    m_scene->SetPoints(std::move(points));
    // The fit below moves the map under a resting pointer, so the old coordinates no longer apply;
    // the label stays empty until the pointer moves.
    if (OnPointer) OnPointer(QString());
    Fit();
}

void MapCanvas::SetSwapAxes(bool swap) {
    m_scene->Viewport().SetSwapAxes(swap);
    Fit();
}

void MapCanvas::Fit() {
    // The size is passed on here because resizeEvent relies on it when the view is still fitted.
    m_scene->Viewport().SetSize(width(), height());
    m_scene->Fit();
    m_fitted = true;
    update();
}

void MapCanvas::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_fitted)
        Fit();
    else
        m_scene->Viewport().SetSize(width(), height());
}

void MapCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), kBackground);
    // Before the first reading both the message and the points are empty, which leaves a plain
    // background.
    if (!m_message.isEmpty() || m_scene->Points().empty()) {
        painter.setPen(kNameColour);
        painter.drawText(rect().adjusted(8, 8, -8, -8), Qt::AlignCenter | Qt::TextWordWrap,
                         m_message);
        return;
    }
    const MapFrame& frame = m_scene->Frame();
    const MapPoints& points = m_scene->Points();

    // One batch for every cross: at 100,000 points the per-call cost would
    // be most of the redraw.
    QVector<QLine> lines;
    // Two lines per cross; stations add none, so this is an upper bound.
    lines.reserve(static_cast<qsizetype>(frame.Marks.size()) * 2);
    QVector<QPolygon> stations;
    for (const std::uint32_t v : frame.Marks) {
        // Marks holds indices into frame.Visible, while mark.Point is an index into the points
        // themselves.
        const MapMark& mark = frame.Visible[v];
        // A plain cast rounds towards zero: -0.4 would become 0 instead of -1 and shift marks just
        // beyond the left or top edge by a pixel.
        const int x = static_cast<int>(std::floor(mark.X));
        const int y = static_cast<int>(std::floor(mark.Y));
        if (IsStation(points, mark.Point)) {
            // A station: a triangle standing on the point, as on a plan.
            const int arm = kMarkArm + 1;
            stations.append(QPolygon({QPoint(x, y - arm), QPoint(x + arm, y + kMarkArm),
                                      QPoint(x - arm, y + kMarkArm)}));
            continue;
        }
        lines.append(QLine(x - kMarkArm, y, x + kMarkArm, y));
        lines.append(QLine(x, y - kMarkArm, x, y + kMarkArm));
    }
    painter.setPen(QPen(kMarkColour, 0));
    painter.drawLines(lines);
    // The painter has no brush set, so the triangles are outlines and what lies under them shows
    // through.
    for (const QPolygon& station : stations) painter.drawPolygon(station);

    // Names stand on a light veil: among crowded marks they stay readable,
    // and the marks under them still show.
    const LabelStyle& style = m_scene->Style();
    for (const MapLabel& label : frame.Labels)
        painter.fillRect(
            QRectF(label.Left - 1, label.Baseline - style.Ascent, label.Width + 2, style.Height),
            kNameVeil);
    // The names wait for a second pass: drawn together with the veils, a name could be dimmed by
    // the veil of a later neighbour.
    painter.setPen(kNameColour);
    for (const MapLabel& label : frame.Labels)
        painter.drawText(QPointF(label.Left, label.Baseline),
                         Text(LabelText(points.Records[label.Point])));

    const ScaleBar& bar = frame.Scale;
    const double left = kScaleBarInset;
    const double bottom = height() - kScaleBarInset;
    const QString scaleText = Text(bar.Label);
    const QString caption =
        Text(MapCaption(m_kind, points.PointCount(), m_scene->Viewport().SwapAxes()));
    // Panned or zoomed, points may run under the bar and the caption: a
    // veil keeps both readable.
    const QFontMetricsF metrics(font());
    const QColor veil(255, 255, 255, 210);
    painter.fillRect(QRectF(left - 2, bottom - metrics.ascent() - 2,
                            bar.Pixels + kScaleLabelGap + metrics.horizontalAdvance(scaleText) + 4,
                            metrics.ascent() + 4),
                     veil);
    painter.fillRect(QRectF(kScaleBarInset - 2, kScaleBarInset - metrics.ascent() - 2,
                            metrics.horizontalAdvance(caption) + 4, metrics.height() + 4),
                     veil);
    painter.setPen(QPen(Qt::black, 0));
    // An open bracket: the base is bar.Pixels long, with a tick of 5 pixels up at each end.
    const QPointF corners[] = {{left, bottom - 5},
                               {left, bottom},
                               {left + bar.Pixels, bottom},
                               {left + bar.Pixels, bottom - 5}};
    painter.drawPolyline(corners, 4);
    painter.drawText(QPointF(left + bar.Pixels + kScaleLabelGap, bottom), scaleText);
    painter.drawText(QPointF(kScaleBarInset, kScaleBarInset), caption);
}

void MapCanvas::wheelEvent(QWheelEvent* event) {
    if (m_scene->Points().empty()) return;
    // A delta of 240 is two notches and scales by 1.5625, -120 scales by 0.8, and fine-grained
    // devices give fractions. A purely horizontal scroll gives 0 and is left out below.
    const double notches = event->angleDelta().y() / 120.0;
    if (notches == 0) return;
    const QPointF at = event->position();
    m_scene->Viewport().ZoomAbout({at.x(), at.y()}, std::pow(kZoomPerNotch, notches));
    m_fitted = false;
    update();
    event->accept();
}

void MapCanvas::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    m_dragging = true;
    m_dragFrom = event->position().toPoint();
    setCursor(Qt::ClosedHandCursor);
}

void MapCanvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    // A press without movement must not clear m_fitted, or a mere click would stop later resizes
    // from fitting.
    if (m_dragging && at != m_dragFrom) {
        m_scene->Viewport().Pan(at.x() - m_dragFrom.x(), at.y() - m_dragFrom.y());
        // Each pan covers only the step since the last event. A pointer 3 and then 5 pixels from
        // the press pans by 3 and 2; with the start left in place it would pan by 3 and 5.
        m_dragFrom = at;
        m_fitted = false;
        update();
    }
    if (OnPointer && !m_scene->Points().empty()) {
        const MapViewport& view = m_scene->Viewport();
        // The half pixel takes the middle of the pixel. The viewport is read after any pan above,
        // so the text matches the moved view.
        OnPointer(Text(PointerText(view.ToWorld({at.x() + 0.5, at.y() + 0.5}),
                                   view.MetresPerPixel(), LocaleDecimalSeparator())));
    }
}

void MapCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    m_dragging = false;
    unsetCursor();
}

void MapCanvas::leaveEvent(QEvent* event) {
    if (OnPointer) OnPointer(QString());
    QWidget::leaveEvent(event);
}

QString MapCanvas::PointInfoAt(QPoint position) {
    // A message stands in place of the drawing, so there is nothing to point at.
    if (!m_message.isEmpty()) return QString();
    const auto point = m_scene->PointAt({position.x() + 0.5, position.y() + 0.5}, kHoverRadius);
    if (!point) return QString();
    return Text(PointSummary(m_scene->Points().Records[*point], LocaleDecimalSeparator()));
}

bool MapCanvas::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QString info = PointInfoAt(help->pos());
        // Over empty ground the tip of the last point would otherwise linger.
        if (info.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
        } else {
            QToolTip::showText(help->globalPos(), info, this);
        }
        return true;
    }
    return QWidget::event(event);
}
