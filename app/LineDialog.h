#pragma once
// The "Line…" dialog beside the baud rate: data bits, parity, stop bits and
// flow control of the link, and where the window keeps the choice between runs.

#include <QDialog>

#include "SerialLink.h"

class QComboBox;

class LineDialog : public QDialog {
    Q_OBJECT
  public:
    // Shows the line settings of `settings`.
    explicit LineDialog(const LinkSettings& settings, QWidget* parent = nullptr);

    QComboBox* DataBits;
    QComboBox* Parity;
    QComboBox* StopBits;
    QComboBox* Flow;

    // `settings` with the line settings the boxes show; port and baud rate kept.
    LinkSettings Chosen(LinkSettings settings) const;
};

// The line settings kept from the last run into `settings` (the defaults where
// none are kept or a kept one is not a choice), and kept for the next.
void LoadLineChoice(LinkSettings& settings);
void SaveLineChoice(const LinkSettings& settings);

// The button's tip: "8 data bits, parity as the port has it, 1 stop bit, no
// flow control", the port's own parity in brackets once `check` knows it.
QString LineChoiceText(const LinkSettings& settings, const LineCheck& check = LineCheck());
