#pragma once
// The main window: the advertisement panel along the right edge and the link
// panel in the rest.

#include <QWidget>

class TFrPelmarinAdv;
class TFTotalLink;

class TFQuorvane : public QWidget {
    Q_OBJECT
  public:
    // Builds the window with both panels and all their defaults, then runs
    // FormCreate. The window is not shown.
    explicit TFQuorvane(QWidget* parent = nullptr);

    TFrPelmarinAdv* FrPelmarinAdv1;
    TFTotalLink* FTotalLink1;

    // Shows the first advertisement page.
    void FormCreate();

    // Tahoma where it is installed, else a font with Arabic letters.
    static QFont WindowFont();
};
