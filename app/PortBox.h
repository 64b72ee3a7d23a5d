#pragma once
// The port box: an editable list of the ports, "COM1:" to "COM9:" first, then
// the other ports the system has, each shown with the name of its device
// ("COM3:  USB-SERIAL CH340 (COM3)"). The list is looked up again each time
// it opens, so that an adapter plugged in meanwhile is in it. The edit text
// is always what opens the port: choosing a line puts its port's name
// ("COM3:") there, and typing completes to port names only.

#include <QComboBox>
#include <functional>
#include <vector>

#include "PortNames.h"

class QStringListModel;

class PortBox : public QComboBox {
    Q_OBJECT

  public:
    // `source` gives the system's ports with their descriptions;
    // ListSerialPorts() when none is given.
    using Source = std::function<std::vector<SerialDevice>()>;
    explicit PortBox(QWidget* parent, Source source = {});

    // Looks the ports up again; the edit text stays as it is.
    void Refill();
    void showPopup() override;

  private:
    void TakePortName(int index);

    Source m_source;
    QStringListModel* m_names;
};
