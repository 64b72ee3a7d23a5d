#pragma once
// The advertisement panel: ten pages about Pelmarin, turned every 10 seconds,
// above a fixed contact text. It takes no input and touches nothing else; its
// context menu offers, beside copying, the program's About box.
//
// Names kept from the program's first, Delphi, frame: UFrAdvert this unit (U:
// unit, Fr: frame), TFrPelmarinAdv its class, Timer1 the page timer and
// Timer1Timer its tick, MemoTitle / MemoDetail the page's title and text,
// MemoAdd the contact text.

#include <QFrame>
#include <QString>
#include <array>

class QMenu;
class QTextEdit;
class QTimer;

class TFrPelmarinAdv : public QFrame {
    Q_OBJECT
  public:
    static constexpr int kPageCount = 10;
    static constexpr int kTimerInterval = 10000;  // milliseconds

    explicit TFrPelmarinAdv(QWidget* parent = nullptr);

    QTimer* Timer1;
    QTextEdit* MemoDetail;
    QTextEdit* MemoTitle;
    QTextEdit* MemoAdd;

    // Fills the page lists and the contact text and shows page 0.
    void ShowAdvertPage();
    // Shows the next page, after page 9 page 0 again.
    void Timer1Timer();

    // Entries 0 to 9 are the pages; entry 10 stays empty and is never shown.
    std::array<QString, kPageCount + 1> AdvertTitles;
    std::array<QString, kPageCount + 1> AdvertDetails;
    int AdvertPageIndex = 0;

    // The contact text shown under the pages.
    static QString ContactText();

    // The context menu of one of the panel's areas: the area's own entries
    // (copy, select all), then "About Quorvane". The caller owns it.
    QMenu* MakeContextMenu(QTextEdit* area);

  signals:
    // "About Quorvane" was chosen.
    void AboutRequested();

  private:
    void ShowPage();
};
