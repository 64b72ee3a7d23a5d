/*
 * Keeps a bare port name in the edit field while the list lines also carry device descriptions.
 * Refill merges nine fixed names with those the source reports, at construction and before each
 * popup. TakePortName replaces a chosen line's text by the name stored as its item data; Refill
 * blocks signals while it rebuilds, so it does not set this off.
 */
#include "PortBox.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <algorithm>

PortBox::PortBox(QWidget* parent, Source source)
    : QComboBox(parent),
      m_source(source ? std::move(source) : Source([] { return ListSerialPorts(); })),
      m_names(new QStringListModel(this)) {
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Completing to a whole line would put the device's name in the edit
    // text, which opens no port.
    auto* completer = new QCompleter(m_names, this);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setCompletionMode(QCompleter::InlineCompletion);
    setCompleter(completer);
    connect(this, &QComboBox::currentIndexChanged, this, &PortBox::TakePortName);
    // Choosing the line that is already current changes no index, so only this signal reports it.
    connect(this, &QComboBox::activated, this, &PortBox::TakePortName);
    Refill();
}

void PortBox::Refill() {
    // Saved first, because clear() and setCurrentIndex() below overwrite the edit text.
    const QString text = currentText();
    std::vector<SerialDevice> ports;
    for (int i = 1; i <= 9; ++i) ports.push_back({"COM" + std::to_string(i) + ":", ""});
    for (SerialDevice& found : m_source()) {
        // Names must match exactly: a found "COM3:" only fills in the description, while "COM12:"
        // is appended.
        auto same = std::find_if(ports.begin(), ports.end(),
                                 [&](const SerialDevice& p) { return p.name == found.name; });
        if (same != ports.end())
            same->description = found.description;
        else
            ports.push_back(std::move(found));
    }
    QStringList names;
    {
        const QSignalBlocker quiet(this);
        clear();
        for (const SerialDevice& port : ports) {
            const QString name = QString::fromStdString(port.name);
            addItem(QString::fromStdString(PortItemText(port)), name);
            names << name;
        }
        // A typed name that is not listed gives -1, which selects nothing; the edit text is put
        // back afterwards either way.
        setCurrentIndex(findData(text));
        setEditText(text);
    }
    m_names->setStringList(names);
    // The lines are wider than the box: the list opens as wide as they are.
    view()->setMinimumWidth(view()->sizeHintForColumn(0) +
                            view()->verticalScrollBar()->sizeHint().width() + 8);
}

void PortBox::showPopup() {
    Refill();
    QComboBox::showPopup();
}

void PortBox::TakePortName(int index) {
    if (index < 0) return;
    const QString name = itemData(index).toString();
    if (!name.isEmpty() && currentText() != name) setEditText(name);
}
