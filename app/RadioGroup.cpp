/*
 * Frames a set of exclusive radio buttons and lays them out by hand on each resize. A button's
 * place in m_buttons is also its id in the button group, so the checked id serves directly as the
 * selected index.
 */
#include "RadioGroup.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QResizeEvent>
#include <algorithm>
#include <vector>

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent, Fill fill)
    : QGroupBox(caption, parent),
      m_group(new QButtonGroup(this)),
      m_columns(std::max(1, columns)),
      m_fill(fill) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_group->addButton(button, i);
        m_buttons.push_back(button);
    }
    connect(m_group, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
        // A new choice toggles two buttons, the old one off and the new one on; only the second is
        // reported. Clearing the selection reports nothing.
        if (checked) emit Clicked(id);
    });
}

int TRadioGroup::ItemIndex() const { return m_group->checkedId(); }

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        Button(index)->setChecked(true);
        return;
    }
    // An exclusive group does not let its checked button go.
    m_group->setExclusive(false);
    for (QRadioButton* button : m_buttons) button->setChecked(false);
    m_group->setExclusive(true);
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    // Rows spread evenly below the caption.
    const int count = Count();
    if (count == 0) return;
    // Rounded up: 7 items in 3 columns need 3 rows. Item 5 then stands in column 1, row 2 when
    // columns fill first, and in column 2, row 1 when rows do.
    const int perColumn = (count + m_columns - 1) / m_columns;
    const bool rowsFirst = m_fill == Fill::RowsFirst;
    auto columnOf = [&](int i) {
        return static_cast<std::size_t>(rowsFirst ? i % m_columns : i / perColumn);
    };
    auto rowOf = [&](int i) { return rowsFirst ? i / m_columns : i % perColumn; };
    const QRect area = contentsRect();
    const int rowHeight = std::max(1, area.height() / perColumn);
    // Equal columns where every caption fits them; else each column as wide
    // as its widest caption, the room left shared out between them.
    std::vector<int> widths(static_cast<std::size_t>(m_columns), 0);
    for (int i = 0; i < count; ++i) {
        int& width = widths[columnOf(i)];
        width = std::max(width, Button(i)->sizeHint().width());
    }
    const int even = area.width() / m_columns;
    const bool evenFits =
        std::all_of(widths.begin(), widths.end(), [&](int w) { return w <= even; });
    int used = 0;
    for (int w : widths) used += w;
    // With 300 pixels and captions of 120, 60 and 60, the even 100 is too narrow; the spare 60
    // adds 20 to each, giving 140, 80 and 80. Captions too wide for the frame leave no spare, and
    // the last columns run past its edge.
    const int spare = std::max(0, area.width() - used) / m_columns;
    std::vector<int> lefts;
    int x = area.left();
    for (int w : widths) {
        lefts.push_back(x);
        x += evenFits ? even : w + spare;
    }
    for (int i = 0; i < count; ++i) {
        QRadioButton* button = Button(i);
        const std::size_t column = columnOf(i);
        const int width = evenFits ? even : widths[column] + spare;
        // A button is no taller than its row and is centred in it: 20 pixels in a row of 30 start
        // 5 down.
        const int height = std::min(rowHeight, button->sizeHint().height());
        button->setGeometry(lefts[column],
                            area.top() + rowOf(i) * rowHeight + (rowHeight - height) / 2, width,
                            height);
    }
}
