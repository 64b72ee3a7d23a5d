#pragma once
// The main window: the advertisement panel along the right edge and the link
// panel in the rest.
//
// Names kept from the program's first, Delphi, form: UFmain this unit (U: unit),
// TFQuorvane the window's class (T: class, F: form), FrPelmarinAdv1 the
// advertisement panel, FTotalLink1 the link panel, FormCreate what runs once
// the window and its panels exist.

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

    // The About box, offered by the advertisement panel's context menu: the
    // program's name and version.
    void ShowAbout();
    static QString AboutText();

  protected:
    // The link panel says whether the window may close (unsaved lines, a receive).
    void closeEvent(QCloseEvent* event) override;
};
