// The port box on the offscreen platform, with the system's ports from a
// stand-in that the tests change between looks.

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "PortBox.h"

namespace {

// Drives a PortBox by index changes, key events and opening its list, and checks the text and
// lines it then shows. The fixture builds a new box for each test, with a lambda over its own
// ports list as the source, so a test that edits the list changes what the box finds at its next
// look. Qt needs the one QApplication before any widget, which the fixture's member order ensures.
bool EnsureApplication() {
    // QApplication refers to argc and argv for as long as it lives, so they are static like the
    // application itself, which is never deleted.
    static int argc = 1;
    static char name[] = "port_box_test";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    return application != nullptr;
}

void Key(QWidget* widget, int key, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &release);
}

void Type(QWidget* widget, const QString& text) {
    for (const QChar c : text) Key(widget, Qt::Key_unknown, c);
}

class PortBoxTest : public testing::Test {
  protected:
    QStringList Items() const {
        QStringList items;
        for (int i = 0; i < box.count(); ++i) items << box.itemText(i);
        return items;
    }

    std::vector<SerialDevice> ports = {{"COM3:", "USB-SERIAL CH340 (COM3)"},
                                       {"COM12:", "Prolific USB-to-Serial Comm Port (COM12)"}};
    bool m_application = EnsureApplication();  // before the widgets
    QWidget parent;
    // The lambda reads ports at each call. Declared after parent, the box is destroyed first and
    // leaves its parent, which would otherwise delete a member.
    PortBox box{&parent, [this] { return ports; }};
};

TEST_F(PortBoxTest, ListsComOneToNineThenTheOthersEachWithItsDevice) {
    box.setCurrentIndex(0);
    EXPECT_EQ(box.currentText(), "COM1:");
    // COM10: and COM11: have no line: above nine only a port that was found gets one, so COM12: is
    // at index 9.
    EXPECT_EQ(Items(), QStringList({"COM1:", "COM2:", "COM3:  USB-SERIAL CH340 (COM3)",
                                    "COM4:", "COM5:", "COM6:", "COM7:", "COM8:", "COM9:",
                                    "COM12:  Prolific USB-to-Serial Comm Port (COM12)"}));
}

TEST_F(PortBoxTest, ChoosingALinePutsThePortNameInTheBox) {
    box.setCurrentIndex(2);
    EXPECT_EQ(box.currentText(), "COM3:");
    box.setCurrentIndex(9);
    EXPECT_EQ(box.currentText(), "COM12:");
    // By the keyboard, as a user steps through the list.
    box.setCurrentIndex(0);
    box.setFocus();
    Key(&box, Qt::Key_Down);
    Key(&box, Qt::Key_Down);
    EXPECT_EQ(box.currentIndex(), 2);
    EXPECT_EQ(box.currentText(), "COM3:");
    // Chosen again from the opened list.
    box.showPopup();
    emit box.activated(9);
    EXPECT_EQ(box.currentText(), "COM12:");
    box.hidePopup();
}

TEST_F(PortBoxTest, TypingCompletesToPortNamesOnly) {
    parent.show();
    box.setCurrentIndex(0);
    box.lineEdit()->clear();
    // Focus takes effect only in an active window, hence the show and the activation first.
    QApplication::setActiveWindow(&parent);
    box.lineEdit()->setFocus();
    Type(box.lineEdit(), "com12");
    EXPECT_EQ(box.currentText().toUpper(), "COM12:");
    EXPECT_FALSE(box.currentText().contains("Prolific")) << box.currentText().toStdString();
    box.lineEdit()->clear();
    Type(box.lineEdit(), "/dev/pts/4");
    EXPECT_EQ(box.currentText(), "/dev/pts/4");
}

TEST_F(PortBoxTest, OpeningTheListLooksAgainAndKeepsWhatIsTyped) {
    box.setEditText("/dev/pts/7");
    ports.push_back({"COM20:", "USB Serial Device (COM20)"});
    ports.erase(ports.begin());  // COM3 unplugged
    box.showPopup();
    EXPECT_EQ(box.currentText(), "/dev/pts/7");
    // COM3: loses its device but keeps its line, so COM12: stays at 9 and the new port comes at
    // 10.
    EXPECT_EQ(box.itemText(2), "COM3:");
    EXPECT_EQ(box.itemText(10), "COM20:  USB Serial Device (COM20)");
    EXPECT_GE(box.view()->minimumWidth(), box.width());
    box.hidePopup();

    box.setCurrentIndex(10);
    EXPECT_EQ(box.currentText(), "COM20:");
    box.showPopup();
    EXPECT_EQ(box.currentIndex(), 10);
    EXPECT_EQ(box.currentText(), "COM20:");
    box.hidePopup();
}

}  // namespace
