#pragma once
// A framed group of radio buttons with one selected index, laid out in columns
// filled top to bottom, or in rows filled left to right.

#include <QGroupBox>
#include <QStringList>
#include <vector>

class QButtonGroup;
class QRadioButton;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
  public:
    enum class Fill { ColumnsFirst, RowsFirst };
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr, Fill fill = Fill::ColumnsFirst);

    // The selected item, -1 when none is.
    int ItemIndex() const;
    // Selects item `index`; -1 clears the selection.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    int Count() const { return static_cast<int>(m_buttons.size()); }

  signals:
    // The selection changed, by the operator or by SetItemIndex.
    void Clicked(int index);

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    QButtonGroup* m_group;
    int m_columns;
    Fill m_fill;
    std::vector<QRadioButton*> m_buttons;
};
