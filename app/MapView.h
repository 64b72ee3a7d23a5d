#pragma once
// The map tab: the points of the received lines under the chosen instrument,
// a cross and a name each, north up. The wheel zooms about the pointer,
// dragging pans, "Fit all" shows every point again, and the check box swaps
// which of X and Y is north. Hovering over a point shows its fields. The map
// reads the received lines and changes nothing.

#include <QRgb>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>

#include "MapLayout.h"

class QCheckBox;
class QLabel;
class QPushButton;
class QTimer;
class MapCanvas;

// What the map shows: the received lines as bytes, and the instrument.
struct MapSource {
    std::string Text;
    InstrumentKind Kind = InstrumentKind::Sokkia;
};

class MapView : public QWidget {
    Q_OBJECT
  public:
    explicit MapView(QWidget* parent = nullptr);
    ~MapView() override;

    // Where the points come from; `source` may throw std::exception, whose
    // message the map then shows in place of the drawing.
    void SetSource(std::function<MapSource()> source);
    // The received lines or the instrument changed: the points are read
    // again once the map is visible, not before; while it is, at most once
    // per interval (longer the longer a reading takes).
    void MarkStale();

    QPushButton* FitButton;
    QCheckBox* SwapAxesBox;
    QLabel* PointerLabel;  // the coordinates under the pointer
    MapCanvas* Canvas;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    void Reload();

    std::function<MapSource()> m_source;
    bool m_stale = true;
    QTimer* m_reloadTimer;
};

// The drawing itself, laid out by a MapScene.
class MapCanvas : public QWidget {
  public:
    // The colour of the marks, opaque.
    static constexpr QRgb kMarkRgb = 0xff1f3a93;

    explicit MapCanvas(QWidget* parent = nullptr);

    // Takes the points and fits the view to them; a non-empty `message` is
    // shown in place of the drawing.
    void SetPoints(MapPoints points, InstrumentKind kind, const QString& message);
    void SetSwapAxes(bool swap);
    // Fits the view to the points.
    void Fit();

    // The text in place of the drawing, empty while there are points.
    const QString& Message() const { return m_message; }
    MapScene& Scene() { return *m_scene; }
    // The fields of the point under `position`, empty where there is none.
    QString PointInfoAt(QPoint position);

    // Called with the coordinates under the pointer, empty when it leaves.
    std::function<void(const QString&)> OnPointer;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;

  private:
    void UseFont();

    std::unique_ptr<MapScene> m_scene;
    InstrumentKind m_kind = InstrumentKind::Sokkia;
    QString m_message;
    // Whether the view still shows the fit, so that a resize fits again.
    bool m_fitted = true;
    bool m_dragging = false;
    QPoint m_dragFrom;
};
