/*
 * Offers the line settings in four combo boxes and keeps the choice between runs. Each box is
 * filled in the order of its choice array, so a box index is also an array index: IndexOf turns a
 * setting into one and ChoiceAt turns it back. The dialog changes no settings itself; the caller
 * takes the result from Chosen once the dialog is accepted. LoadLineChoice and SaveLineChoice work
 * apart from the dialog and must agree on store, keys and names.
 */
#include "LineDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QSettings>
#include <algorithm>

namespace {

// A value that is not among the choices gives 0, so the box shows its first item and Chosen then
// returns that item. The array's element type and the value's type must be identical, or T cannot
// be deduced.
template <typename T, std::size_t N>
int IndexOf(const std::array<T, N>& choices, T value) {
    const auto at = std::find(choices.begin(), choices.end(), value);
    return at == choices.end() ? 0 : static_cast<int>(at - choices.begin());
}

// A box with no current item reports -1, which gives `otherwise`.
template <typename T, std::size_t N>
T ChoiceAt(const std::array<T, N>& choices, int index, T otherwise) {
    return index >= 0 && index < static_cast<int>(N) ? choices[static_cast<std::size_t>(index)]
                                                     : otherwise;
}

// These two names locate the store; after a change, settings kept under the old names are no
// longer found.
const QString kOrganization = QStringLiteral("Quorvane");
const QString kApplication = QStringLiteral("Quorvane");

}  // namespace

LineDialog::LineDialog(const LinkSettings& settings, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Line"));
    DataBits = new QComboBox(this);
    // Items must be added in array order, with none skipped or sorted, or the index would select a
    // different value.
    for (auto bits : kDataBitsChoices) DataBits->addItem(QString::number(bits));
    DataBits->setCurrentIndex(IndexOf(kDataBitsChoices, settings.DataBits));
    Parity = new QComboBox(this);
    for (auto parity : kParityChoices) Parity->addItem(QString::fromLatin1(ParityName(parity)));
    Parity->setCurrentIndex(IndexOf(kParityChoices, settings.Parity));
    StopBits = new QComboBox(this);
    for (auto bits : kStopBitsChoices) StopBits->addItem(QString::number(bits));
    StopBits->setCurrentIndex(IndexOf(kStopBitsChoices, settings.StopBits));
    Flow = new QComboBox(this);
    for (auto flow : kFlowChoices) Flow->addItem(QString::fromLatin1(FlowName(flow)));
    Flow->setCurrentIndex(IndexOf(kFlowChoices, settings.Flow));

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Data bits:"), DataBits);
    form->addRow(QStringLiteral("Parity:"), Parity);
    form->addRow(QStringLiteral("Stop bits:"), StopBits);
    form->addRow(QStringLiteral("Flow control:"), Flow);
    form->addRow(buttons);
}

// Works on a copy, so the caller's settings stay as they were; each field falls back to its own
// incoming value.
LinkSettings LineDialog::Chosen(LinkSettings settings) const {
    settings.DataBits = ChoiceAt(kDataBitsChoices, DataBits->currentIndex(), settings.DataBits);
    settings.Parity = ChoiceAt(kParityChoices, Parity->currentIndex(), settings.Parity);
    settings.StopBits = ChoiceAt(kStopBitsChoices, StopBits->currentIndex(), settings.StopBits);
    settings.Flow = ChoiceAt(kFlowChoices, Flow->currentIndex(), settings.Flow);
    return settings;
}

// Kept by name, as the choices read, so that a later order of the boxes'
// items does not change what was chosen.
void LoadLineChoice(LinkSettings& settings) {
    // The four line fields are overwritten whatever they held, while the other fields of
    // `settings` are left alone.
    const LinkSettings defaults;
    const QSettings store(QSettings::UserScope, kOrganization, kApplication);
    const int dataBits = store.value(QStringLiteral("line/dataBits"), defaults.DataBits).toInt();
    // Checked as an int before narrowing: a stored 264 would become 8 in a byte and pass. Text
    // that is not a number reads as 0 and gives the default.
    settings.DataBits =
        dataBits == 7 || dataBits == 8 ? static_cast<std::uint8_t>(dataBits) : defaults.DataBits;
    const int stopBits = store.value(QStringLiteral("line/stopBits"), defaults.StopBits).toInt();
    settings.StopBits =
        stopBits == 1 || stopBits == 2 ? static_cast<std::uint8_t>(stopBits) : defaults.StopBits;
    const QString parity = store.value(QStringLiteral("line/parity")).toString();
    // The default goes in first and stays unless a stored name matches a choice exactly, case
    // included.
    settings.Parity = defaults.Parity;
    for (auto choice : kParityChoices)
        if (parity == QString::fromLatin1(ParityName(choice))) settings.Parity = choice;
    const QString flow = store.value(QStringLiteral("line/flow")).toString();
    settings.Flow = defaults.Flow;
    for (auto choice : kFlowChoices)
        if (flow == QString::fromLatin1(FlowName(choice))) settings.Flow = choice;
}

void SaveLineChoice(const LinkSettings& settings) {
    QSettings store(QSettings::UserScope, kOrganization, kApplication);
    store.setValue(QStringLiteral("line/dataBits"), settings.DataBits);
    // The name is the stored form, so rewording what ParityName returns makes an earlier choice
    // unreadable and brings the default back; the same holds for FlowName.
    store.setValue(QStringLiteral("line/parity"), QString::fromLatin1(ParityName(settings.Parity)));
    store.setValue(QStringLiteral("line/stopBits"), settings.StopBits);
    store.setValue(QStringLiteral("line/flow"), QString::fromLatin1(FlowName(settings.Flow)));
}

QString LineChoiceText(const LinkSettings& settings, const LineCheck& check) {
    // fromLatin1 copies the characters, so the result does not depend on the string behind
    // c_str().
    return QString::fromLatin1(LineSettingsWords(settings, check).c_str());
}
